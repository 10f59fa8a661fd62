/*
 * Finds persons by a typed text in two ways: with a query on KART, or by scanning rows already
 * held in memory. Both first turn away a text that is too long or cannot be encoded, then
 * upper-case it with turkishUpper. The query path takes its WHERE text and bound values from
 * condition; the held path compares with upper-cased copies that the database computed. The held
 * list finds nobody until read has filled it, and readPerson keeps its order when one person
 * changes.
 */
#include "RegisterQuickSearch.h"

#include "UnitOfWork.h"

#include <QStringEncoder>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace RegisterQuickSearch {

namespace {
// The longest column searched holds 40 characters: a longer text is contained in none of them.
constexpr qsizetype kLongestName = 40;

// The columns are WIN1254: a text with a character outside it is contained in none of them, and
// the server would refuse to compare it.
bool fitsTheColumns(const QString &text)
{
    QStringEncoder encoder("windows-1254");
    // Where Qt cannot supply this code page the check is skipped, and every text counts as
    // fitting.
    if (!encoder.isValid())
        return true;
    // The bytes themselves are not needed: encoding is what sets the error state read below.
    const QByteArray encoded = encoder.encode(text);
    return !encoder.hasError();
}
} // namespace

QString turkishUpper(const QString &text)
{
    // QString::toUpper ignores the locale and would make i a plain I, so i has to be replaced
    // before it runs. "izmir" becomes "İzmİr" and then "İZMİR".
    QString result = text;
    result.replace(u'i', u'İ').replace(u'ı', u'I');
    return result.toUpper();
}

QString containsPattern(const QString &typed)
{
    QString escaped;
    escaped.reserve(typed.size() * 2 + 2);
    escaped += u'%';
    for (const QChar c : turkishUpper(typed)) {
        // The escape character is itself escaped, or it would swallow the character after it.
        // Typed "a_1%" gives "%A\_1\%%".
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}

Condition condition(const QString &typed)
{
    if (typed.isEmpty())
        return {};
    if (typed.size() > kLongestName || !fitsTheColumns(typed))
        return {u"1 = 0"_s, {}};
    // The pattern is cast wide enough for a fully escaped text; left to itself the server would
    // give it the length of the column it is matched against.
    const QString like = u" LIKE CAST(? AS VARCHAR(%1) CHARACTER SET UTF8) ESCAPE '\\'"_s.arg(
        kLongestName * 2 + 2);
    // One pattern is bound three times, once for each '?' below; a fourth column would need a
    // fourth value. The card number is compared as text, so "25" also finds 1250.
    const QString pattern = containsPattern(typed);
    return {u"CAST(KARTNO AS VARCHAR(11))"_s + like + u" OR UPPER(ADI)"_s + like
                + u" OR UPPER(SOYADI)"_s + like,
            {pattern, pattern, pattern}};
}

std::optional<QList<RegisterPerson>> find(const QSqlDatabase &db, const QString &typed,
                                          QString *error, int skip, int count)
{
    QList<RegisterPerson> persons;
    // A count of 0 asks for no rows and is answered without a query. These cases give an empty
    // list, not the empty optional that stands for a failed read.
    if (typed.size() > kLongestName || !fitsTheColumns(typed) || count == 0)
        return persons;
    const bool page = count > 0 || skip > 0;
    QString sql = page ? u"SELECT FIRST ? SKIP ? SIRA, KARTNO, ADI, SOYADI FROM KART"_s
                       : u"SELECT SIRA, KARTNO, ADI, SOYADI FROM KART"_s;
    const Condition narrowing = condition(typed);
    if (!narrowing.sql.isEmpty())
        sql += u" WHERE "_s + narrowing.sql;
    // SIRA settles the order of equal card numbers, so that successive pages cut one and the same
    // sequence.
    sql += u" ORDER BY KARTNO, SIRA"_s;
    UnitOfWork uow(db);
    QSqlQuery query = uow.prepare(sql);
    query.setForwardOnly(true);
    if (page) {
        // Values are bound by position: FIRST and SKIP stand before WHERE in the SQL, so theirs go
        // in first. With skip 50 and count -1, FIRST still needs a number and gets the largest
        // int.
        query.addBindValue(count > 0 ? count : std::numeric_limits<int>::max());
        query.addBindValue(std::max(0, skip));
    }
    for (const QVariant &value : narrowing.values)
        query.addBindValue(value);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return std::nullopt;
    }
    while (query.next())
        persons.append(
            {query.value(0), query.value(1), query.value(2).toString(), query.value(3).toString()});
    return persons;
}

namespace {
const QString kHeldColumns = u"SELECT SIRA, KARTNO, ADI, SOYADI, CAST(KARTNO AS VARCHAR(11)),"
                             " UPPER(ADI), UPPER(SOYADI) FROM KART"_s;

// Card-number order as the database gives it: persons without a card number first.
bool comesBefore(const RegisterPerson &a, const RegisterPerson &b)
{
    // This must agree with ORDER BY KARTNO, SIRA, because readPerson uses it for a binary search
    // in a list the database sorted.
    if (a.kartNo.isNull() != b.kartNo.isNull())
        return a.kartNo.isNull();
    if (!a.kartNo.isNull() && a.kartNo.toLongLong() != b.kartNo.toLongLong())
        return a.kartNo.toLongLong() < b.kartNo.toLongLong();
    return a.sira.toDouble() < b.sira.toDouble();
}
} // namespace

bool Register::read(QSqlQuery &query, Entry *entry)
{
    if (!query.next())
        return false;
    // Values are taken by position, in the column order of kHeldColumns.
    entry->person = {query.value(0), query.value(1), query.value(2).toString(),
                     query.value(3).toString()};
    entry->kartText = query.value(4).toString();
    // Names mostly come in upper case already: those share the text instead of holding it twice.
    const auto sharing = [](const QString &upper, const QString &plain) {
        return upper == plain ? plain : upper;
    };
    entry->adiUpper = sharing(query.value(5).toString(), entry->person.adi);
    entry->soyadiUpper = sharing(query.value(6).toString(), entry->person.soyadi);
    return true;
}

bool Register::read(const QSqlDatabase &db, QString *error)
{
    UnitOfWork uow(db);
    QSqlQuery query = uow.prepare(kHeldColumns + u" ORDER BY KARTNO, SIRA"_s);
    query.setForwardOnly(true);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    QList<Entry> entries;
    for (Entry entry; read(query, &entry);)
        entries.append(std::move(entry));
    // The held list is replaced only after the query has succeeded, so a refused query leaves the
    // former one in place.
    m_entries = std::move(entries);
    return true;
}

bool Register::readPerson(const QSqlDatabase &db, const QVariant &sira, QString *error)
{
    UnitOfWork uow(db);
    QSqlQuery query = uow.prepare(kHeldColumns + u" WHERE SIRA = ?"_s);
    query.addBindValue(sira);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    // Removed only once the query has run, so a failure keeps the held entry. If the person no
    // longer exists, no row follows and the entry simply stays out.
    m_entries.removeIf([&sira](const Entry &entry) { return entry.person.sira == sira; });
    for (Entry entry; read(query, &entry);) {
        // Removing an entry leaves the rest sorted, which the binary search requires. A person
        // whose card number went from 10 to 30 thus moves to the new place.
        const auto place = std::lower_bound(m_entries.begin(), m_entries.end(), entry,
                                            [](const Entry &a, const Entry &b) {
                                                return comesBefore(a.person, b.person);
                                            });
        m_entries.insert(place, std::move(entry));
    }
    return true;
}

QList<int> Register::find(const QString &typed) const
{
    // The result holds indexes into m_entries for use with person(); a later read or readPerson
    // can shift them.
    QList<int> places;
    if (typed.size() > kLongestName || !fitsTheColumns(typed))
        return places;
    const QString upper = turkishUpper(typed);
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (upper.isEmpty() || entry.kartText.contains(upper) || entry.adiUpper.contains(upper)
            || entry.soyadiUpper.contains(upper))
            places.append(i);
    }
    return places;
}

} // namespace RegisterQuickSearch
