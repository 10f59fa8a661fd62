#pragma once

#include "Dialogs.h"

class QWidget;

// Dialogs shown as real message and input boxes, with Turkish button texts.
class QtDialogs : public Dialogs
{
public:
    // Boxes are centred over `parent`, or over the active window when it is null.
    explicit QtDialogs(QWidget *parent = nullptr);

    void message(Icon icon, const QString &title, const QString &text) override;
    void messageWithYes(Icon icon, const QString &title, const QString &text) override;
    bool askYesNo(Icon icon, const QString &title, const QString &text,
                  Preferred preferred = Preferred::No) override;
    std::optional<QString> inputText(const QString &title, const QString &prompt, bool masked,
                                     const QString &initial = QString()) override;
    // Leaves every running event loop at once, also the loop of a modal screen, and makes sure
    // a main loop that has not started yet ends as soon as it starts.
    void endProgram() override;

private:
    QWidget *parentWidget() const;
    void showMessage(Icon icon, const QString &title, const QString &text, bool yes);

    QWidget *m_parent;
};
