#pragma once

#include <QDialog>

class AppSettings;
class Dialogs;
class QLineEdit;

// "Modül Şifresi Değiştir": the current module password first, then the new one twice. Enter
// moves on and, in the last box, saves.
class ModulePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    ModulePasswordDialog(AppSettings &settings, Dialogs &dialogs, QWidget *parent = nullptr);

    static QString caption();
    // Shows the screen modally; true when the password was changed.
    static bool change(AppSettings &settings, Dialogs &dialogs, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();

    AppSettings &m_settings;
    Dialogs &m_dialogs;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_repeat = nullptr;
};
