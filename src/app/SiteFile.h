#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The site as a file: the institution, its terminals, accounts, organisational definitions and
// persons with their allowances, as one JSON document (README.md, "The site as a file"). This
// part knows the format only: which keys each object has, which column each key fills and how
// its value is typed. The database side is SiteStore.
namespace SiteFile {

// Files above this size are refused unread.
inline constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

enum class Kind {
    Text,    // a JSON string
    Integer, // a whole JSON number within `min`..`max`
    Amount,  // any JSON number
    Time,    // "hh:mm" or "hh:mm:ss"
    Date,    // "dd.MM.yyyy"
    Flag,    // true or false, stored as "True" / "False"
    Choice,  // one of `choices`, letter for letter
    Address, // an IPv4 or IPv6 address, or COM1 … COM9 for a serial line
    Port,    // a whole number 1 … 65535, stored as text
};

struct Field
{
    QString key;    // in the file
    QString column; // in the table
    Kind kind;
    bool required = false;
    QStringList choices = {};
    qint64 min = 0;
    qint64 max = 2147483647;
};

// One kind of object of the file: where its rows go and which columns identify a row.
struct Section
{
    QString key;   // the top-level key ("terminals"), or "allowances" inside a person
    QString label; // how messages call one of its rows ("Terminal")
    QString table;
    QList<Field> fields;
    QStringList keyColumns; // the columns that identify a row
    QString numberColumn;   // a new row's number: the largest plus 1 (empty: none)
};

// The sections in the order they are written; the institution is the first, an object rather
// than a list. Allowances are a person's own list ("allowances").
const QList<Section> &sections();
const Section &institutionSection();
const Section &allowanceSection();
const Section *section(const QString &key);

// One object of the file: its JSON path (for messages) and its values by column. A key left
// out is not in `values`; null stands for JSON null.
struct Row
{
    QString path;
    QVariantMap values;
    QList<Row> allowances; // persons only
};

struct Site
{
    Row institution;
    QMap<QString, QList<Row>> lists; // by section key, in file order
};

// Reads the document. Every fault is collected, each with its JSON path ("$.terminals[1].address:
// …"), in Turkish; empty optional when there is any.
std::optional<Site> parse(const QByteArray &bytes, QStringList *errors);

// The document of `site`, every key of every row present (null where the column is).
QByteArray write(const Site &site);

// A column value as the file writes it (the inverse of what parse() reads).
QVariant fileValue(const Field &field, const QVariant &columnValue);

// The row's identity in messages: "Terminal 1", "Hesap \"Sabah\"".
QString rowName(const Section &section, const QVariantMap &values);

} // namespace SiteFile
