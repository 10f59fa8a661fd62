#include "AllowancePanel.h"

#include "UnitOfWork.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace AllowancePanel {

namespace {
bool run(UnitOfWork &uow, QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    q = uow.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return uow.exec(q) && q.next();
}
} // namespace

std::optional<AllowanceFigures> figures(const QSqlDatabase &db, qint64 sirakod,
                                        const QString &dogyer, QString *error)
{
    if (!dogyer.isEmpty() && dogyer != u"False"_s)
        return std::nullopt;
    if (sirakod < 1 || sirakod > std::numeric_limits<int>::max())
        return std::nullopt;
    UnitOfWork uow(db);
    const auto failed = [&]() -> std::optional<AllowanceFigures> {
        if (error)
            *error = uow.errorText();
        return std::nullopt;
    };
    QSqlQuery row;
    if (!run(uow, row,
             u"SELECT ILGILIKISIKOD, TARIH, ISLEMTIPI, CIKISSAAT FROM ISLEM WHERE SIRAKOD = ?"_s,
             {int(sirakod)}))
        return uow.errorText().isEmpty() ? std::nullopt : failed();
    const QString person = row.value(0).toString();
    if (person.isEmpty())
        return std::nullopt;
    const QDate day = row.value(1).toDate();
    const bool exit = row.value(2).toString() == u"Çıkış"_s;
    const QTime exitTime = row.value(3).toTime();

    AllowanceFigures f;
    qint64 allowance = 0;
    bool ok = false;
    const int kartId = person.toInt(&ok);
    if (ok) {
        QSqlQuery sum;
        if (!run(uow, sum,
                 u"SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = ?"
                 " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)"_s,
                 {kartId, day}))
            return failed();
        if (!sum.value(0).isNull()) {
            allowance = sum.value(0).toLongLong();
            f.allowance = QString::number(allowance);
        }
    }
    QSqlQuery count;
    if (!run(uow, count,
             u"SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = ? AND TARIH = ? AND ISLEMTIPI = ?"_s,
             {person, day, u"Giriş"_s}))
        return failed();
    const qint64 used = count.value(0).toLongLong();
    f.used = QString::number(used);
    f.remaining = QString::number(allowance - used);

    if (exit && exitTime.isValid()) {
        QSqlQuery latest;
        if (!run(uow, latest,
                 u"SELECT MAX(GELISSAAT) FROM ISLEM WHERE ILGILIKISIKOD = ? AND GIDISTARIHI = ?"_s,
                 {person, day}))
            return failed();
        const QTime entryTime = latest.value(0).toTime();
        // Without an earlier entry that day there is no time inside to show.
        if (entryTime.isValid() && entryTime <= exitTime)
            f.minutesInside = QTime(0, 0).addSecs(entryTime.secsTo(exitTime)).toString(u"hh:mm:ss"_s);
    }
    return f;
}

} // namespace AllowancePanel
