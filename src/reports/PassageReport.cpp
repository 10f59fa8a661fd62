#include "PassageReport.h"

#include "Clock.h"
#include "DailyPassageList.h"
#include "PassageBalance.h"
#include "PassageSums.h"
#include "PassageTexts.h"
#include "QueryRows.h"
#include "UnitOfWork.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The columns of "Sıralama Şekli", entry by entry.
const QStringList orderColumns = {u"TARIH, GELISSAAT"_s,       u"ILGILIKISIAD, TARIH, GELISSAAT"_s,
                                  u"SIRKETI, ILGILIKISIAD"_s,  u"DEPARTMAN, ILGILIKISIAD"_s,
                                  u"BOLUMADI, ILGILIKISIAD"_s, u"GRUBU, ILGILIKISIAD"_s,
                                  u"BANKAAD, ILGILIKISIAD"_s};

QString orderOf(const PassageReportFilter &filter)
{
    static const QStringList byKind = {{},
                                       u"ILGILIKISIAD, TARIH, GELISSAAT"_s,
                                       u"SIRKETI, ADI, SOYADI, TARIH"_s,
                                       u"DEPARTMAN, TARIH, ILGILIKISIAD"_s,
                                       u"BOLUMADI, TARIH, ILGILIKISIAD"_s,
                                       u"GRUBU, ILGILIKISIAD"_s};
    const QString columns = filter.kind == 0 ? orderColumns.value(
                                std::clamp<int>(filter.order, 0, int(orderColumns.size()) - 1))
                                             : byKind.at(filter.kind);
    // The log's own number settles ties, so equal keys print in the same order every time.
    return columns + u", SIRAKOD"_s;
}

// The passages the lists of kinds 0 to 5 print: allowed entries only, then each filled field.
std::optional<QList<QVariantHash>> listRows(UnitOfWork &unit, const PassageReportFilter &f)
{
    // Only what the layouts fr1-fr6 print or group by, and the log's number: a month's rows are
    // sorted and carried with every column selected.
    QString sql = u"SELECT SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIAD, SIRKETI, DEPARTMAN, "
                  "BOLUMADI, GRUBU, BANKAAD, OGUNADI, GELISSAAT, CIKISSAAT, KONU "
                  "FROM ISLEM WHERE ACIKLAMA = ?"_s;
    QVariantList values{PassageTexts::entryGranted()};
    const auto add = [&](const QString &condition, const QVariantList &more) {
        sql += u" AND "_s + condition;
        values += more;
    };
    if (f.from.isValid() && f.to.isValid())
        add(u"TARIH BETWEEN ? AND ?"_s, {f.from, f.to});
    if (f.timeFrom.isValid() && f.timeTo.isValid())
        add(u"GELISSAAT BETWEEN ? AND ?"_s, {f.timeFrom, f.timeTo});
    if (!f.name.isEmpty())
        add(u"ILGILIKISIAD LIKE ?"_s, {f.name});
    const QList<QPair<QString, QString>> equals = {{u"SIRKETI"_s, f.company},
                                                   {u"DEPARTMAN"_s, f.department},
                                                   {u"BOLUMADI"_s, f.section},
                                                   {u"GRUBU"_s, f.group},
                                                   {u"BANKAAD"_s, f.account}};
    for (const auto &[column, value] : equals) {
        if (!value.isEmpty())
            add(column + u" = ?"_s, {value});
    }
    sql += u" ORDER BY "_s + orderOf(f);

    // Forward only: the rows are read once, and a scrollable cursor would keep a second copy.
    QSqlQuery query(unit.database());
    query.setForwardOnly(true);
    query.prepare(sql); // a failure shows at exec(), which keeps the message
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!unit.exec(query))
        return std::nullopt;
    QList<QVariantHash> out = queryRows(query);
    // The memo is a text BLOB, which comes back as UTF-8 bytes.
    for (QVariantHash &row : out)
        row.insert(u"KONU"_s, QString::fromUtf8(row.value(u"KONU"_s).toByteArray()));
    return out;
}

std::optional<QList<QVariantHash>> dailyRows(UnitOfWork &unit)
{
    QSqlQuery query = unit.prepare(u"SELECT KARTID, PERSONELNO, ADSOYAD, KURUMU, DEPARTMANI, "
                                   "GRUBU, PARMAKNO, GIRIS, CIKIS, KALAN, ACIKLAMA, TARIH "
                                   "FROM DURUM ORDER BY PARMAKNO, GIRIS"_s);
    if (!unit.exec(query))
        return std::nullopt;
    return queryRows(query);
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

namespace PassageReport {

bool isKind(int kind)
{
    return (kind >= 0 && kind <= 5) || kind == DailyKind;
}

const QStringList &orderEntries()
{
    static const QStringList entries = {u"Tarih Saatine Göre Sırala"_s,
                                        u"Adına ve Soyadına Göre Sırala"_s,
                                        u"Şirketine Göre Sırala "_s,
                                        u"Departmanına Göre Sırala "_s,
                                        u"Bölümüne Göre Sırala "_s,
                                        u"Grubuna Göre Sırala "_s,
                                        u"Öğün Adına Göre Sırala"_s};
    return entries;
}

QString checkInput(const PassageReportFilter &filter)
{
    if (!isKind(filter.kind))
        return u"Böyle bir geçiş raporu yok: %1."_s.arg(filter.kind);
    for (const QString &number : {filter.personnelFrom, filter.personnelTo}) {
        if (!number.trimmed().isEmpty() && !isWholeNumber(number))
            return u"\"Personel No\" bir sayı olmalıdır: \"%1\"."_s.arg(number.trimmed());
    }
    if (!filter.from.isValid())
        return u"Geçiş tarihi geçerli bir tarih değil."_s;
    if (filter.kind != DailyKind && !filter.to.isValid())
        return u"Geçiş tarihinin sonu geçerli bir tarih değil."_s;
    return {};
}

std::optional<QList<QVariantHash>> rows(QSqlDatabase db, const PassageReportFilter &filter,
                                        const Clock &clock, QString *error,
                                        const Progress &progress)
{
    const auto fail = [error](const UnitOfWork &unit) {
        if (error)
            *error = u"Rapor hazırlanamadı: %1"_s.arg(unit.errorText());
        return std::nullopt;
    };
    if (const QString bad = checkInput(filter); !bad.isEmpty()) {
        if (error)
            *error = bad;
        return std::nullopt;
    }
    {
        UnitOfWork start(db);
        if (!start.exec(u"DELETE FROM DURUM"_s) || !start.commit())
            return fail(start);
    }
    if (filter.kind != DailyKind) {
        // Each in a transaction of its own, before the refresh's: neither may fail the report.
        // The first report after the sums were made fills them with the pass over the log
        // it would otherwise make; later ones find each person's money in a few rows.
        // The fill is one long statement: the bar stays at 0 while the window redraws.
        progress.report(0, 100);
        if (PassageSums::fillWhenSafe(db, progress))
            PassageSums::foldSpent(db);
    }

    UnitOfWork unit(db);
    QSqlQuery count = unit.prepare(u"SELECT COUNT(*) FROM ISLEM WHERE TARIH = ?"_s);
    count.addBindValue(filter.from);
    if (!unit.exec(count))
        return fail(unit);
    const qint64 startDayRows = count.next() ? count.value(0).toLongLong() : 0;
    count.finish();
    progress.report(0, 100);

    std::optional<QList<QVariantHash>> out;
    if (filter.kind == DailyKind) {
        if (!DailyPassageList::fill(unit, filter.from, clock.now().time()))
            return fail(unit);
        out = dailyRows(unit);
    } else {
        // The start date's passages are the whole bar; a longer range keeps it full.
        const Progress refreshed([&](const ProgressStep &step) {
            if (startDayRows > 0)
                progress.report(std::min<qint64>(100, step.done * 100 / startDayRows), 100);
        });
        if (!PassageBalance::refresh(unit, filter.from, filter.to, refreshed))
            return fail(unit);
        out = listRows(unit, filter);
    }
    if (!out || !unit.commit())
        return fail(unit);
    return out;
}

std::optional<QList<QVariantHash>> dailyRowsUnsaved(QSqlDatabase db, QDate date, const Clock &clock,
                                                    QString *error)
{
    if (!date.isValid()) {
        if (error)
            *error = u"Geçiş tarihi geçerli bir tarih değil."_s;
        return std::nullopt;
    }
    UnitOfWork unit(db);
    std::optional<QList<QVariantHash>> out;
    if (unit.exec(u"DELETE FROM DURUM"_s) && DailyPassageList::fill(unit, date, clock.now().time()))
        out = dailyRows(unit);
    if (!out && error)
        *error = u"Rapor hazırlanamadı: %1"_s.arg(unit.errorText());
    // The unit rolls back as it goes.
    return out;
}

} // namespace PassageReport
