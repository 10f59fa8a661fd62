#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// One line of the register's search list ("No", "Adı", "Soyadı").
struct RegisterPerson
{
    QVariant sira; // KART.SIRA, the person's own number
    QVariant kartNo;
    QString adi;
    QString soyadi;

    bool operator==(const RegisterPerson &) const = default;
};

// The register's quick search ("Arama"): the persons whose card number, first name or surname
// contains the typed text, in card-number order; everybody for an empty text. The text is forced
// to upper case by Turkish rules and matched literally, whatever characters it holds.
namespace RegisterQuickSearch {

// Upper case by Turkish rules: i becomes İ, ı becomes I.
QString turkishUpper(const QString &text);

// The LIKE pattern for a typed text: upper-cased, with the escape character, '%' and '_'
// escaped, between two '%'. Used with ESCAPE '\'.
QString containsPattern(const QString &typed);

// The condition on KART that keeps the persons `typed` finds, with its bound values: none for an
// empty text, one that keeps nobody for a text no column can contain.
struct Condition
{
    QString sql;
    QVariantList values;
};
Condition condition(const QString &typed);

// The matching persons: all of them, or `count` of them from the `skip`-th on, so that a list
// can read a screenful at a time. Empty optional with the database's message in `error` when
// the read fails.
std::optional<QList<RegisterPerson>> find(const QSqlDatabase &db, const QString &typed,
                                          QString *error = nullptr, int skip = 0, int count = -1);

// The register held for the search list: read once in card-number order, with the texts the
// database matches (the card number as text, the names upper-cased by the columns' own rules),
// then searched without a read, so that a key costs the same at twenty or a hundred thousand
// persons. Finds what find() finds, in the same order.
class Register
{
public:
    // Reads the register again; false with the database's message in `error`, the last one kept.
    bool read(const QSqlDatabase &db, QString *error = nullptr);
    // Reads one person again (saved or removed here), in place of a whole read; false with the
    // database's message in `error`.
    bool readPerson(const QSqlDatabase &db, const QVariant &sira, QString *error = nullptr);
    // The places, in card-number order, of the persons `typed` finds.
    QList<int> find(const QString &typed) const;
    const RegisterPerson &person(int place) const { return m_entries.at(place).person; }
    int size() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        RegisterPerson person;
        QString kartText;
        QString adiUpper;
        QString soyadiUpper;
    };
    static bool read(QSqlQuery &query, Entry *entry);
    QList<Entry> m_entries;
};

} // namespace RegisterQuickSearch
