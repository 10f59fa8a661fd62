/*
 * Works out the allowance panel's figures for one passage by reading HAKEDIS and ISLEM through a
 * UnitOfWork. Both figures() overloads first test the switch and the row number, then load the
 * ISLEM row into a PanelPassage; figuresFor() takes that passage from its caller. All three end in
 * compute(), so a stored and an unwritten passage are counted alike. The `error` string is written
 * only when a read fails, so a caller should pass it in empty.
 */
#include "AllowancePanel.h"

#include "PassageTexts.h"
#include "UnitOfWork.h"

#include <QTime>
#include <QVariant>

#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace AllowancePanel {

namespace {
// The first row of a statement that gives one row.
bool run(UnitOfWork &uow, QVariantList &q, int columns, const QString &sql,
         const QVariantList &values)
{
    QList<QVariantList> rows;
    // No row and a failed fetch both give false; uow.errorText() tells them apart. The aggregate
    // queries in compute() yield one row even when nothing matches, so false there means a
    // failure.
    if (!uow.fetch(sql, values, columns, &rows) || rows.isEmpty())
        return false;
    q = rows.first();
    return true;
}

// The exit time minus the latest entry time as a time of day. A missing time counts as
// midnight, and an entry later than the exit gives the time between the two, since a time of
// day has no sign.
QString timeInside(const QTime &exit, const QTime &entry)
{
    const QTime midnight(0, 0);
    // Exit 10:12:30 and entry 10:05:00 give 36750 - 36300 = 450 seconds, shown as 00:07:30.
    const int seconds = (exit.isValid() ? midnight.secsTo(exit) : 0)
                        - (entry.isValid() ? midnight.secsTo(entry) : 0);
    return midnight.addSecs(std::abs(seconds)).toString(u"hh:mm:ss"_s);
}
} // namespace

namespace {
std::optional<AllowanceFigures> compute(UnitOfWork &uow, const PanelPassage &passage, QString *error)
{
    const auto failed = [&]() -> std::optional<AllowanceFigures> {
        if (error)
            *error = uow.errorText();
        return std::nullopt;
    };
    const QString &person = passage.person;
    // Empty dates go as null, so their reads find nothing instead of failing.
    const QVariant day = passage.day.isValid() ? QVariant(passage.day)
                                               : QVariant(QMetaType::fromType<QDate>());
    AllowanceFigures f;
    qint64 allowance = 0;
    bool ok = false;
    // A person code that is no integer skips the allowance read, but its entries are still counted
    // below, where the code is compared as text.
    const int kartId = person.toInt(&ok);
    if (ok) {
        QVariantList sum;
        if (!run(uow, sum, 1,
                 u"SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = ?"
                 " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)"_s,
                 {kartId, day}))
            return failed();
        // SUM over no rows is NULL, which leaves the text empty; an allowance that adds up to 0
        // shows "0".
        if (!sum.value(0).isNull()) {
            allowance = sum.value(0).toLongLong();
            f.allowance = QString::number(allowance);
        }
    }
    QVariantList count;
    if (!run(uow, count, 1,
             u"SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = ? AND TARIH = ? AND ISLEMTIPI = ?"_s,
             {person, day, PassageTexts::entry()}))
        return failed();
    const qint64 used = count.value(0).toLongLong();
    f.used = QString::number(used);
    // Without an allowance the subtraction starts from 0, so three entries give "-3".
    f.remaining = QString::number(allowance - used);

    if (passage.exit) {
        QVariantList latest;
        if (!run(uow, latest, 1,
                 u"SELECT MAX(GELISSAAT) FROM ISLEM WHERE ILGILIKISIKOD = ? AND GIDISTARIHI = ?"_s,
                 {person, passage.entryDay.isValid() ? QVariant(passage.entryDay)
                                                     : QVariant(QMetaType::fromType<QDate>())}))
            return failed();
        // With no entry found, MAX is NULL and becomes an invalid time, so the result is the
        // exit's time of day.
        f.minutesInside = timeInside(passage.exitTime, latest.value(0).toTime());
    }
    return f;
}
} // namespace

namespace {
bool switchedOff(const QString &dogyer, qint64 sirakod)
{
    // The upper bound protects the int cast in figuresIn(): 4294967297 would otherwise narrow to 1
    // and read another row. The comparison is case-sensitive, so "false" also switches the panel
    // off.
    return (!dogyer.isEmpty() && dogyer != u"False"_s) || sirakod < 1
           || sirakod > std::numeric_limits<int>::max();
}

std::optional<AllowanceFigures> figuresIn(UnitOfWork &uow, qint64 sirakod, QString *error)
{
    QVariantList row;
    if (!run(uow, row, 4,
             u"SELECT ILGILIKISIKOD, TARIH, ISLEMTIPI, CIKISSAAT FROM ISLEM WHERE SIRAKOD = ?"_s,
             {int(sirakod)})) {
        if (!uow.errorText().isEmpty() && error)
            *error = uow.errorText();
        return std::nullopt;
    }
    PanelPassage passage;
    passage.person = row.value(0).toString();
    if (passage.person.isEmpty())
        return std::nullopt;
    passage.day = row.value(1).toDate();
    passage.exit = row.value(2).toString() == PassageTexts::exit();
    passage.exitTime = row.value(3).toTime();
    // A stored row looks for its latest entry on its own day; only a caller of figuresFor() can
    // name a different one.
    passage.entryDay = passage.day;
    return compute(uow, passage, error);
}
} // namespace

std::optional<AllowanceFigures> figures(const QSqlDatabase &db, qint64 sirakod,
                                        const QString &dogyer, QString *error)
{
    if (switchedOff(dogyer, sirakod))
        return std::nullopt;
    UnitOfWork uow(db);
    return figuresIn(uow, sirakod, error);
}

std::optional<AllowanceFigures> figures(PreparedStatements &statements, qint64 sirakod,
                                        const QString &dogyer, QString *error)
{
    if (switchedOff(dogyer, sirakod))
        return std::nullopt;
    UnitOfWork uow(statements);
    return figuresIn(uow, sirakod, error);
}

std::optional<AllowanceFigures> figuresFor(const QSqlDatabase &db, const PanelPassage &passage,
                                           QString *error)
{
    UnitOfWork uow(db);
    return compute(uow, passage, error);
}

} // namespace AllowancePanel
