#pragma once

#include "Dialogs.h"

#include <QTextStream>

// Dialogs for a run without a screen (a command-line mode): messages and questions are written
// to a stream, usually the standard error. Nobody is there to answer, so a question is answered
// "No" and an input box is cancelled; the transcript says so.
class ConsoleDialogs : public Dialogs
{
public:
    explicit ConsoleDialogs(QTextStream &stream);

    void message(Icon icon, const QString &title, const QString &text) override;
    bool askYesNo(Icon icon, const QString &title, const QString &text,
                  Preferred preferred = Preferred::No) override;
    std::optional<QString> inputText(const QString &title, const QString &prompt, bool masked,
                                     const QString &initial = QString()) override;
    void endProgram() override;

    bool programEnded() const { return m_ended; }

    // The program's texts use "\r" for a line break; a terminal wants "\n".
    static QString plainLines(const QString &text);

private:
    QTextStream &m_stream;
    bool m_ended = false;
};
