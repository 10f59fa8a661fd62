#pragma once

#include <QString>

// A text as the database compares it: trailing blanks do not count, so "112 " equals "112".
inline QString comparedAs(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}
