/*
 * Records each dialog call in one list, then answers questions and input boxes from the front of
 * two separate queues, so a yes or no is never used up by an input box. Nothing waits for an
 * answer: it must be queued by the time the queue is read.
 */
#include "ScriptedDialogs.h"

#include <utility>

void ScriptedDialogs::message(Icon icon, const QString &title, const QString &text)
{
    m_shown.append({Kind::Message, icon, title, text});
}

void ScriptedDialogs::messageWithYes(Icon icon, const QString &title, const QString &text)
{
    m_shown.append({Kind::Message, icon, title, text, false, true});
}

bool ScriptedDialogs::askYesNo(Icon icon, const QString &title, const QString &text,
                               Preferred preferred)
{
    m_shown.append({Kind::Question, icon, title, text, false, false, preferred});
    // The callback is taken out before it runs, so a question it opens itself does not run it
    // again. That inner question takes the first queued answer, this one the next.
    if (m_whileAsking)
        std::exchange(m_whileAsking, {})();
    if (m_yesNo.isEmpty()) {
        ++m_unanswered;
        return false;
    }
    return m_yesNo.takeFirst();
}

std::optional<QString> ScriptedDialogs::inputText(const QString &title, const QString &prompt,
                                                  bool masked, const QString &)
{
    m_shown.append({Kind::Input, Icon::Question, title, prompt, masked});
    if (m_inputs.isEmpty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    return m_inputs.takeFirst();
}

void ScriptedDialogs::endProgram()
{
    m_ended = true;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

void ScriptedDialogs::clear()
{
    m_yesNo.clear();
    m_inputs.clear();
    m_shown.clear();
    m_whileAsking = {};
    m_unanswered = 0;
    m_ended = false;
}
