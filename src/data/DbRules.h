#pragma once

#include <QString>
#include <QVariant>

class UnitOfWork;
class QSqlDatabase;

// Rules every table shares: row numbers, flags, whole numbers kept in floating columns.
namespace DbRules {

// The largest value of `column` in `table` plus 1, or 1 for an empty table; read just before the
// insert. `table` and `column` are the program's own names, never typed input. Returns 0 and
// leaves the database's message in `error` when the read fails.
qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column,
                  QString *error = nullptr);

// Flags are stored as the texts "True" and "False".
QString flagText(bool value);
bool isTrue(const QVariant &value);

// A whole number kept in a floating column (KART.SIRA, KOOPERATIF.BLGLKODU) as decimal text
// without a fraction: 3.0 gives "3". Empty for null.
QString wholeNumberText(const QVariant &value);

// `text` without the blanks at its end. Firebird ignores them when it compares texts, so "ali "
// and "ali" are one user name; the program stores and compares names in this form too.
QString withoutTrailingBlanks(const QString &text);

} // namespace DbRules
