/*
 * Reads the rows of the personnel lists from KART. rows() first lets checkInput() refuse a bad
 * filter, then builds one SELECT in which each filled field adds a condition, and appends the
 * order from orderOf(). Kinds 1 and 2 sort by the chosen order entry, kinds 3 to 6 by the column
 * they group by. What the user typed is bound as a value; only column names fixed in the code go
 * into the SQL text.
 */
#include "PersonnelList.h"

#include "QueryRows.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Picked by the same index as orderEntries(), so an entry added, moved or removed there needs the
// same change here.
const QStringList orderColumns
    = {u"KARTNO, ADI, SOYADI"_s,  u"KARTNO, ADI, SOYADI"_s,     u"SOYADI, ADI"_s,
       u"SIRKETI, ADI, SOYADI"_s, u"DEPARTMANI, ADI, SOYADI"_s, u"BOLUMU, ADI, SOYADI"_s,
       u"GRUBU, ADI, SOYADI"_s};

// The column a grouped kind (3-6) groups by.
QString groupColumn(int kind)
{
    // Kind 3 takes the first column and kind 6 the last; 7 would run past the end, so the kind
    // must have been checked. Kinds 1 and 2 give an empty string, which callers read as "not
    // grouped".
    static const QStringList columns = {u"SIRKETI"_s, u"DEPARTMANI"_s, u"BOLUMU"_s, u"GRUBU"_s};
    return kind >= 3 ? columns.at(kind - 3) : QString();
}

QString orderOf(const PersonnelListFilter &f)
{
    // Kind 4 gives "COALESCE(DEPARTMANI, ''), ADI, SOYADI, SIRA". For an ungrouped kind an order
    // outside the list is clamped: -1 uses entry 0 and 9 uses entry 6.
    const QString group = groupColumn(f.kind);
    // Empty and missing values make one group, so they sort as one.
    const QString columns = group.isEmpty() ? orderColumns.value(
                                std::clamp<int>(f.order, 0, int(orderColumns.size()) - 1))
                                            : u"COALESCE(%1, ''), ADI, SOYADI"_s.arg(group);
    return columns + u", SIRA"_s;
}

// Checks and parses in one go. Blank text is not a number here, so callers that allow it must test
// for it first. The int range is required because rows() casts the value to int: 3000000000 parses
// but is refused.
bool isWholeNumber(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok && *value >= INT_MIN && *value <= INT_MAX;
}

} // namespace

namespace PersonnelList {

bool isKind(int kind)
{
    return kind >= 1 && kind <= 6;
}

const QStringList &orderEntries()
{
    static const QStringList entries = {u"Personel No'ya Göre Sırala"_s,
                                        u"Adına Göre Sırala"_s,
                                        u"Soyadına Göre Sırala"_s,
                                        u"Şirketine Göre Sırala "_s,
                                        u"Departmanına Göre Sırala "_s,
                                        u"Bölümüne Göre Sırala "_s,
                                        u"Grubuna Göre Sırala "_s};
    return entries;
}

QString checkInput(const PersonnelListFilter &filter)
{
    if (!isKind(filter.kind))
        return u"Böyle bir personel listesi yok: %1."_s.arg(filter.kind);
    for (const QString &number : {filter.numberFrom, filter.numberTo}) {
        qint64 value = 0;
        if (!number.trimmed().isEmpty() && !isWholeNumber(number, &value))
            return u"\"Parmak Kart No\" bir sayı olmalıdır: \"%1\"."_s.arg(number.trimmed());
    }
    return {};
}

std::optional<QList<QVariantHash>> rows(QSqlDatabase db, const PersonnelListFilter &f,
                                        QString *error)
{
    if (const QString bad = checkInput(f); !bad.isEmpty()) {
        if (error)
            *error = bad;
        return std::nullopt;
    }
    QString sql = u"SELECT SIRA, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, BOLUMU, GRUBU, "
                  "CEPTEL, EMAIL FROM KART WHERE 1 = 1"_s;
    QVariantList values;
    // Adds a condition and its values together, which keeps the bound values in the order of the
    // question marks. The "1 = 1" above lets every condition start with AND.
    const auto add = [&](const QString &condition, const QVariantList &more) {
        sql += u" AND "_s + condition;
        values += more;
    };
    qint64 from = 0;
    qint64 to = 0;
    // Both ends are needed for a range: 100 with a blank end adds no condition at all. A reversed
    // range such as 200 to 100 matches no row.
    if (isWholeNumber(f.numberFrom, &from) && isWholeNumber(f.numberTo, &to))
        add(u"KARTNO BETWEEN ? AND ?"_s, {int(from), int(to)});
    // The names are LIKE patterns as typed: "Ali" finds that name alone, "Ali%" also finds
    // "Aliye".
    if (!f.firstName.isEmpty())
        add(u"ADI LIKE ?"_s, {f.firstName});
    if (!f.lastName.isEmpty())
        add(u"SOYADI LIKE ?"_s, {f.lastName});
    const QList<QPair<QString, QString>> equals = {{u"SIRKETI"_s, f.company},
                                                   {u"DEPARTMANI"_s, f.department},
                                                   {u"BOLUMU"_s, f.section},
                                                   {u"GRUBU"_s, f.group}};
    for (const auto &[column, value] : equals) {
        if (!value.isEmpty())
            add(column + u" = ?"_s, {value});
    }
    sql += u" ORDER BY "_s + orderOf(f);

    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = u"Liste hazırlanamadı: %1"_s.arg(query.lastError().text());
        return std::nullopt;
    }
    QList<QVariantHash> out = queryRows(query);
    if (const QString group = groupColumn(f.kind); !group.isEmpty()) {
        // Turns a missing group value into empty text, so that it falls in the same group as an
        // empty one, just as the COALESCE in the sort puts them side by side.
        for (QVariantHash &row : out)
            row.insert(group, row.value(group).toString());
    }
    return out;
}

} // namespace PersonnelList
