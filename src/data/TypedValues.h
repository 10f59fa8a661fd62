#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// How the record screens show amounts and times of day in their editors and lists, and read
// back what the operator typed.
namespace TypedValues {

// An amount with thousands grouping, two decimals and a leading minus when negative, in Turkish
// style: 1234.5 gives "1.234,50", -3 gives "-3,00". Empty for null.
QString amountText(const QVariant &amount);
// A typed amount: "1.234,50", "1234,5" or "1234.5". An empty text is a null amount; any other
// text that is no number leaves `ok` false.
QVariant readAmount(const QString &text, bool *ok);

// A time of day as HH:mm, with the seconds only when they are not zero. Empty for null.
QString timeText(const QVariant &time);
// A typed time of day: "8:30", "08:30" or "08:30:15", or its digits alone as a number pad
// types them ("0830", "083015"). An empty text is a null time; any other text that is no time
// leaves `ok` false.
QVariant readTime(const QString &text, bool *ok);

// A typed date: "05.01.2027", "5.1.2027", or its eight digits alone as a number pad types them
// ("05012027"). Invalid for anything else, an empty text included.
QDate readDate(const QString &text);

// The operator's sentence when `text` does not fit a column of `length` characters, named by its
// label; empty when it fits.
QString lengthProblem(const QString &label, const QVariant &text, int length);

} // namespace TypedValues
