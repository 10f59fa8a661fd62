#include "RegisterNavigation.h"

#include "UnitOfWork.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace RegisterNavigation {
namespace {

// The first column of the one row `sql` gives; null when there is no such row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                QString *error)
{
    UnitOfWork work(db);
    QSqlQuery query = work.prepare(sql);
    query.setForwardOnly(true);
    for (const QVariant &value : values)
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

// Among the persons with this card number (or none), the lowest or highest SIRA.
QVariant siraOf(const QSqlDatabase &db, const QVariant &kartNo, bool highest, QString *error)
{
    const QString aggregate = highest ? u"MAX"_s : u"MIN"_s;
    if (kartNo.isNull())
        return scalar(db, u"SELECT %1(SIRA) FROM KART WHERE KARTNO IS NULL"_s.arg(aggregate), {},
                      error);
    return scalar(db, u"SELECT %1(SIRA) FROM KART WHERE KARTNO = ?"_s.arg(aggregate), {kartNo},
                  error);
}

// The nearest card number beyond `kartNo` (any card number when `kartNo` is null), upwards or
// downwards, read from the index by FIRST 1.
QVariant nearestNumber(const QSqlDatabase &db, const QVariant &kartNo, bool upwards,
                       QString *error)
{
    const QString order = upwards ? u"ORDER BY KARTNO"_s : u"ORDER BY KARTNO DESC"_s;
    if (kartNo.isNull())
        return scalar(db, u"SELECT FIRST 1 KARTNO FROM KART WHERE KARTNO IS NOT NULL "_s + order,
                      {}, error);
    const QString beyond = upwards ? u">"_s : u"<"_s;
    return scalar(db, u"SELECT FIRST 1 KARTNO FROM KART WHERE KARTNO %1 ? %2"_s.arg(beyond, order),
                  {kartNo}, error);
}

QVariant firstOfNumber(const QSqlDatabase &db, const QVariant &kartNo, bool highest,
                       QString *error)
{
    return kartNo.isValid() ? siraOf(db, kartNo, highest, error) : QVariant();
}

// Another person with the same card number (or also without one), beyond `sira`.
QVariant sameNumber(const QSqlDatabase &db, const QVariant &kartNo, const QVariant &sira,
                    bool upwards, QString *error)
{
    const QString aggregate = upwards ? u"MIN"_s : u"MAX"_s;
    const QString beyond = upwards ? u">"_s : u"<"_s;
    if (kartNo.isNull())
        return scalar(db,
                      u"SELECT %1(SIRA) FROM KART WHERE KARTNO IS NULL AND SIRA %2 ?"_s.arg(
                          aggregate, beyond),
                      {sira}, error);
    return scalar(db,
                  u"SELECT %1(SIRA) FROM KART WHERE KARTNO = ? AND SIRA %2 ?"_s.arg(aggregate,
                                                                                   beyond),
                  {kartNo, sira}, error);
}

} // namespace

QVariant first(const QSqlDatabase &db, QString *error)
{
    const QVariant unnumbered = siraOf(db, QVariant(), false, error);
    if (unnumbered.isValid())
        return unnumbered;
    return firstOfNumber(db, nearestNumber(db, QVariant(), true, error), false, error);
}

QVariant last(const QSqlDatabase &db, QString *error)
{
    const QVariant numbered
        = firstOfNumber(db, nearestNumber(db, QVariant(), false, error), true, error);
    if (numbered.isValid())
        return numbered;
    return siraOf(db, QVariant(), true, error);
}

QVariant next(const QSqlDatabase &db, const QVariant &kartNo, const QVariant &sira,
              QString *error)
{
    const QVariant same = sameNumber(db, kartNo, sira, true, error);
    if (same.isValid())
        return same;
    return firstOfNumber(db, nearestNumber(db, kartNo, true, error), false, error);
}

QVariant previous(const QSqlDatabase &db, const QVariant &kartNo, const QVariant &sira,
                  QString *error)
{
    const QVariant same = sameNumber(db, kartNo, sira, false, error);
    if (same.isValid())
        return same;
    if (kartNo.isNull())
        return {};
    const QVariant lower = nearestNumber(db, kartNo, false, error);
    if (lower.isValid())
        return siraOf(db, lower, true, error);
    return siraOf(db, QVariant(), true, error);
}

} // namespace RegisterNavigation
