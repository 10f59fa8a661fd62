/*
 * Prints each dialog's text and returns the refusing answer at once, so a run without a screen
 * never waits.
 */
#include "ConsoleDialogs.h"

using namespace Qt::StringLiterals;

ConsoleDialogs::ConsoleDialogs(QTextStream &stream)
    : m_stream(stream)
{
}

QString ConsoleDialogs::plainLines(const QString &text)
{
    QString out = text;
    // The pair goes first; otherwise "a\r\nb" would end up with two line breaks.
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\r', u'\n');
    return out;
}

void ConsoleDialogs::message(Icon, const QString &, const QString &text)
{
    m_stream << plainLines(text) << Qt::endl;
}

bool ConsoleDialogs::askYesNo(Icon, const QString &, const QString &text, Preferred)
{
    m_stream << plainLines(text) << u" → Hayır"_s << Qt::endl;
    return false;
}

std::optional<QString> ConsoleDialogs::inputText(const QString &, const QString &prompt, bool,
                                                 const QString &)
{
    m_stream << plainLines(prompt) << u" → Vazgeçildi"_s << Qt::endl;
    return std::nullopt;
}

void ConsoleDialogs::endProgram()
{
    // Only sets a flag: the caller has to ask programEnded() and stop by itself.
    m_ended = true;
}
