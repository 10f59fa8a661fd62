#pragma once

#include "Dialogs.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Dialogs for tests: replays queued answers in order and records everything shown, so a test can
// check the exact texts the operator would have seen. A question or input box with no answer left
// is recorded as unanswered and gets "No" or "cancelled".
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, Question, Input };
    struct Shown
    {
        Kind kind;
        Icon icon;
        QString title;
        QString text; // the message, the question or the input prompt
        bool masked = false;
        bool yesButton = false;              // a message whose one button is "Yes"
        Preferred preferred = Preferred::No; // the button Enter presses on a question
    };

    void message(Icon icon, const QString &title, const QString &text) override;
    void messageWithYes(Icon icon, const QString &title, const QString &text) override;
    bool askYesNo(Icon icon, const QString &title, const QString &text,
                  Preferred preferred = Preferred::No) override;
    std::optional<QString> inputText(const QString &title, const QString &prompt, bool masked,
                                     const QString &initial = QString()) override;
    void endProgram() override;

    // Answers for the next questions and input boxes, in order.
    void answerYesNo(bool yes) { m_yesNo.append(yes); }
    void answerInput(std::optional<QString> text) { m_inputs.append(std::move(text)); }
    // Runs `happening` while the next question is open, before it is answered: what the
    // window's timers would do while the operator reads it.
    void whileNextQuestionIsOpen(std::function<void()> happening)
    {
        m_whileAsking = std::move(happening);
    }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const; // the texts of everything shown, in order
    int unanswered() const { return m_unanswered; }
    bool programEnded() const { return m_ended; }
    void clear();

private:
    QList<bool> m_yesNo;
    QList<std::optional<QString>> m_inputs;
    QList<Shown> m_shown;
    std::function<void()> m_whileAsking;
    int m_unanswered = 0;
    bool m_ended = false;
};
