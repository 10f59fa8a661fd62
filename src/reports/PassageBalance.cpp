#include "PassageBalance.h"

#include "ComparedText.h"
#include "PassageSums.h"
#include "UnitOfWork.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

using namespace Qt::StringLiterals;

namespace PassageBalance {

namespace {

// Without the running sums, from this many persons in the range on, one pass over the whole log in
// its stored order sums everyone at once: the persons' index would visit the same pages again for every person (6 s
// against 2 s for a thousand persons on two million rows).
constexpr qsizetype kWholeLogFrom = 64;

// Everyone's spent money by the code as the log compares it, from the running sums when they
// hold the whole log.
std::optional<QHash<QString, double>> spentOfEveryone(UnitOfWork &unit, bool fromSums)
{
    std::optional<QList<std::pair<QString, double>>> sums;
    if (fromSums) {
        sums = PassageSums::spentByPerson(unit);
    } else {
        QList<QVariantList> rows;
        if (unit.fetch(u"SELECT ILGILIKISIKOD, SUM(FIYAT) FROM ISLEM WHERE ILGILIKISIKOD IS NOT "
                       "NULL GROUP BY ILGILIKISIKOD PLAN SORT (ISLEM NATURAL)"_s,
                       {}, 2, &rows)) {
            sums.emplace();
            for (const QVariantList &row : rows)
                sums->append({row.at(0).toString(), row.at(1).toDouble()});
        }
    }
    if (!sums)
        return std::nullopt;
    QHash<QString, double> spent;
    for (const auto &[code, sum] : std::as_const(*sums))
        spent[comparedAs(code)] += sum;
    return spent;
}

} // namespace

bool refresh(UnitOfWork &unit, QDate from, QDate to, const Progress &progress)
{
    // The money loaded is kept by card number, the passage log by its text.
    QHash<qint64, double> loaded;
    QSqlQuery loads = unit.prepare(u"SELECT KARTID, SUM(FIYATI) FROM PARAYUKLEME "
                                   "WHERE KARTID IS NOT NULL GROUP BY KARTID"_s);
    if (!unit.exec(loads))
        return false;
    while (loads.next())
        loaded.insert(loads.value(0).toLongLong(), loads.value(1).toDouble());

    QSqlQuery persons = unit.prepare(u"SELECT ILGILIKISIKOD, COUNT(*) FROM ISLEM "
                                     "WHERE TARIH BETWEEN ? AND ? GROUP BY ILGILIKISIKOD"_s);
    persons.addBindValue(from);
    persons.addBindValue(to);
    if (!unit.exec(persons))
        return false;
    QList<QPair<QVariant, qint64>> codes;
    while (persons.next())
        codes.append({persons.value(0), persons.value(1).toLongLong()});

    // With the running sums everyone's money is a few rows away, however few are asked for.
    const bool fromSums = PassageSums::areWhole(unit);
    const std::optional<QHash<QString, double>> spentByCode = fromSums
                                                                      || codes.size()
                                                                             >= kWholeLogFrom
                                                                  ? spentOfEveryone(unit, fromSums)
                                                                  : std::nullopt;
    if (unit.hasFailed())
        return false;
    // One person's sum by the person's index: by the date index it would read the whole range.
    QSqlQuery spent = unit.prepare(u"SELECT SUM(FIYAT) FROM ISLEM WHERE ILGILIKISIKOD = ? "
                                   "PLAN (ISLEM INDEX (ISLEM_KISI_TARIH))"_s);
    // Rows that already hold the sums are left alone: a new record version costs far more than
    // the comparison, and a report run twice then writes nothing the second time.
    QSqlQuery write = unit.prepare(u"UPDATE ISLEM SET HARCANAN = ?, YUKLENEN = ?, KALAN = ? "
                                   "WHERE TARIH BETWEEN ? AND ? AND ILGILIKISIKOD = ? "
                                   "AND (HARCANAN IS DISTINCT FROM ? OR YUKLENEN IS DISTINCT "
                                   "FROM ? OR KALAN IS DISTINCT FROM ?) "
                                   "PLAN (ISLEM INDEX (ISLEM_KISI_TARIH))"_s);
    // A row without a person matches no sum: both count as 0.
    QSqlQuery writeNoPerson = unit.prepare(u"UPDATE ISLEM SET HARCANAN = 0, YUKLENEN = 0, "
                                           "KALAN = 0 WHERE TARIH BETWEEN ? AND ? "
                                           "AND ILGILIKISIKOD IS NULL"_s);
    qint64 written = 0;
    for (const auto &[code, count] : codes) {
        if (code.isNull()) {
            writeNoPerson.addBindValue(from);
            writeNoPerson.addBindValue(to);
            if (!unit.exec(writeNoPerson))
                return false;
        } else {
            double harcanan = 0;
            if (spentByCode) {
                harcanan = spentByCode->value(comparedAs(code.toString()));
            } else {
                spent.addBindValue(code);
                if (!unit.exec(spent))
                    return false;
                harcanan = spent.next() ? spent.value(0).toDouble() : 0;
                spent.finish();
            }
            // A code that is not a card number has nothing loaded.
            bool isNumber = false;
            const qint64 card = code.toString().trimmed().toLongLong(&isNumber);
            const double yuklenen = isNumber ? loaded.value(card) : 0;
            const QVariantList sums{harcanan, yuklenen, yuklenen - harcanan};
            for (const QVariant &value : sums)
                write.addBindValue(value);
            write.addBindValue(from);
            write.addBindValue(to);
            write.addBindValue(code);
            for (const QVariant &value : sums)
                write.addBindValue(value);
            if (!unit.exec(write))
                return false;
        }
        written += count;
        progress.report(written, 0);
    }
    return true;
}

} // namespace PassageBalance
