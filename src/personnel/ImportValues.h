#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The conversions of the import boxes. Each takes one line as pasted or read from a file.
namespace ImportValues {

// A terminal user number: a whole number an INTEGER column holds; a null value for an empty
// line. An invalid value with the reason in `reason` otherwise.
QVariant userNumber(const QString &text, QString *reason);

// A date as dd.MM.yyyy (d.M.yyyy too); a null value for an empty line. An invalid value with
// the reason in `reason` otherwise.
QVariant date(const QString &text, QString *reason);

// A card number as a spreadsheet may paste it: blanks around it go, and a number grouped with
// non-breaking spaces ("1 234") loses them and every other blank. Nothing when the rest is not
// a whole number.
std::optional<qint64> cardNumber(const QString &text);

} // namespace ImportValues
