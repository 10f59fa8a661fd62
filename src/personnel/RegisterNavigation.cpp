#include "RegisterNavigation.h"

#include "UnitOfWork.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace RegisterNavigation {
namespace {

// The first column of the one row of `select` FROM KART WHERE `where` (and the narrowing)
// `order`; null when there is no such row.
QVariant scalar(const QSqlDatabase &db, const QString &select, const QString &where,
                const QString &order, QVariantList values, const Narrowing &narrowing,
                QString *error)
{
    QString sql = select + u" FROM KART WHERE ("_s + where + u')';
    if (!narrowing.sql.isEmpty()) {
        sql += u" AND ("_s + narrowing.sql + u')';
        values += narrowing.values;
    }
    UnitOfWork work(db);
    QSqlQuery query = work.prepare(order.isEmpty() ? sql : sql + u' ' + order);
    query.setForwardOnly(true);
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    if (!work.exec(query)) {
        if (error)
            *error = work.errorText();
        return {};
    }
    QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value.isNull() ? QVariant() : value;
}

// SIRA is written as SIRA + 0 throughout: the server would otherwise walk its index from one
// end (for MIN, MAX or a range) instead of reading the few persons of one card number.
QString sameNumberAs(const QVariant &kartNo)
{
    return kartNo.isNull() ? u"KARTNO IS NULL"_s : u"KARTNO = ?"_s;
}

QVariantList boundNumber(const QVariant &kartNo)
{
    return kartNo.isNull() ? QVariantList() : QVariantList{kartNo};
}

// Among the persons with this card number (or none), the lowest or highest SIRA.
QVariant siraOf(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
                bool highest, QString *error)
{
    return scalar(db, highest ? u"SELECT MAX(SIRA + 0)"_s : u"SELECT MIN(SIRA + 0)"_s,
                  sameNumberAs(kartNo), {}, boundNumber(kartNo), narrowing, error);
}

// The nearest card number beyond `kartNo` (any card number when `kartNo` is null), upwards or
// downwards, read from the index by FIRST 1.
QVariant nearestNumber(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
                       bool upwards, QString *error)
{
    const QString order = upwards ? u"ORDER BY KARTNO"_s : u"ORDER BY KARTNO DESC"_s;
    const QString where = kartNo.isNull() ? u"KARTNO IS NOT NULL"_s
                                          : (upwards ? u"KARTNO > ?"_s : u"KARTNO < ?"_s);
    return scalar(db, u"SELECT FIRST 1 KARTNO"_s, where, order, boundNumber(kartNo), narrowing,
                  error);
}

// The persons of that card number, when there is one: the lowest or highest SIRA.
QVariant ofNumber(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
                  bool highest, QString *error)
{
    return kartNo.isValid() ? siraOf(db, narrowing, kartNo, highest, error) : QVariant();
}

// Another person with the same card number (or also without one), beyond `sira`.
QVariant sameNumber(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
                    const QVariant &sira, bool upwards, QString *error)
{
    return scalar(db, upwards ? u"SELECT MIN(SIRA + 0)"_s : u"SELECT MAX(SIRA + 0)"_s,
                  sameNumberAs(kartNo) + (upwards ? u" AND SIRA + 0 > ?"_s : u" AND SIRA + 0 < ?"_s),
                  {}, boundNumber(kartNo) << sira, narrowing, error);
}

} // namespace

QVariant first(const QSqlDatabase &db, const Narrowing &narrowing, QString *error)
{
    const QVariant unnumbered = siraOf(db, narrowing, QVariant(), false, error);
    if (unnumbered.isValid())
        return unnumbered;
    return ofNumber(db, narrowing, nearestNumber(db, narrowing, QVariant(), true, error), false,
                    error);
}

QVariant last(const QSqlDatabase &db, const Narrowing &narrowing, QString *error)
{
    const QVariant numbered = ofNumber(db, narrowing,
                                       nearestNumber(db, narrowing, QVariant(), false, error), true,
                                       error);
    if (numbered.isValid())
        return numbered;
    return siraOf(db, narrowing, QVariant(), true, error);
}

QVariant next(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
              const QVariant &sira, QString *error)
{
    const QVariant same = sameNumber(db, narrowing, kartNo, sira, true, error);
    if (same.isValid())
        return same;
    return ofNumber(db, narrowing, nearestNumber(db, narrowing, kartNo, true, error), false, error);
}

QVariant previous(const QSqlDatabase &db, const Narrowing &narrowing, const QVariant &kartNo,
                  const QVariant &sira, QString *error)
{
    const QVariant same = sameNumber(db, narrowing, kartNo, sira, false, error);
    if (same.isValid() || kartNo.isNull())
        return same;
    const QVariant lower = nearestNumber(db, narrowing, kartNo, false, error);
    if (lower.isValid())
        return siraOf(db, narrowing, lower, true, error);
    return siraOf(db, narrowing, QVariant(), true, error);
}

} // namespace RegisterNavigation
