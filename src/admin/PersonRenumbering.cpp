/*
 * Gives persons new numbers in one unit of work: apply() reads the old numbers in ascending order,
 * lets plan() compute the new ones and then writes them from the highest down. For each person the
 * KART row changes first, then the rows in other tables that refer to the old number. An error
 * stops the walk, and the commit at the end decides between success and the error text.
 */
#include "PersonRenumbering.h"

#include "Dialogs.h"
#include "ModulePassword.h"
#include "PassageSums.h"
#include "UnitOfWork.h"

#include <QVariant>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// New numbers are bound as int for the KARTID columns, so none may exceed this.
constexpr qint64 kLargestInteger = std::numeric_limits<qint32>::max();

// The new number is bound first and the old one second. ISLEM is not in this list because it holds
// the number as text.
const char *const kReferences[] = {
    "UPDATE HAKEDIS SET KARTID = ? WHERE KARTID = ?",
    "UPDATE KONTORHAKKI SET KARTID = ? WHERE KARTID = ?",
    "UPDATE PARAYUKLEME SET KARTID = ? WHERE KARTID = ?",
};
} // namespace

PersonRenumbering::PersonRenumbering(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs)
    : m_db(std::move(db))
    , m_settings(settings)
    , m_dialogs(dialogs)
{
}

QString PersonRenumbering::title()
{
    return u"İndex Düzeltme İşlemi"_s;
}

QString PersonRenumbering::prompt()
{
    return u"İndex Düzeltmek için şifreyi Giriniz:"_s;
}

bool PersonRenumbering::run()
{
    if (!ModulePassword::ask(m_settings, m_dialogs, title(), prompt()))
        return false;
    QString error;
    if (m_busy)
        m_busy(true);
    const bool done = apply(&error);
    if (m_busy)
        m_busy(false);
    if (done)
        return true;
    m_dialogs.message(Dialogs::Icon::Critical, title(), error);
    return false;
}

// Stored 1, 2, 2, 5 become 1003, 1005, 1006, 1010. With ascending input the results rise strictly,
// so even persons who shared a number end up with different ones.
QList<PersonRenumbering::Move> PersonRenumbering::plan(const QList<double> &stored)
{
    QList<Move> moves;
    qint64 n = 0;
    for (double value : stored) {
        ++n;
        const qint64 from = std::isfinite(value) ? qRound64(value) : 0;
        moves.append({value, from, from + 1001 + n});
    }
    return moves;
}

bool PersonRenumbering::apply(QString *error)
{
    UnitOfWork work(m_db);
    QSqlQuery read = work.prepare(u"SELECT SIRA FROM KART WHERE SIRA IS NOT NULL ORDER BY SIRA"_s);
    QList<double> stored;
    if (work.exec(read)) {
        while (read.next())
            stored.append(read.value(0).toDouble());
    }
    // Releases the read cursor before the same table is updated.
    read.finish();
    const QList<Move> moves = plan(stored);
    // The last move has the largest target, so one test covers them all, before any row is
    // touched. A single person numbered 2147482645 still fits, as 2147483647.
    if (!moves.isEmpty() && moves.last().to > kLargestInteger) {
        *error = u"Yeni personel numaraları %1 sınırını aşıyor; hiçbir numara değişmedi."_s.arg(
            kLargestInteger);
        return false;
    }

    // ROWS 1 lets each move take one of several persons with the same SIRA instead of renumbering
    // them all at once.
    QSqlQuery person = work.prepare(u"UPDATE KART SET SIRA = ? WHERE SIRA = ? ROWS 1"_s);
    std::vector<QSqlQuery> references;
    for (const char *sql : kReferences)
        references.push_back(work.prepare(QString::fromLatin1(sql)));
    QSqlQuery passages = work.prepare(
        u"UPDATE ISLEM SET ILGILIKISIKOD = ? WHERE ILGILIKISIKOD = ?"_s);

    // From the largest number down: a new number is larger than its own old one, and so than
    // every old number still to come, so no update ever sweeps up rows another person still
    // owns. Persons that share a number keep the first one's rows together, as a walk upwards
    // would.
    for (qsizetype i = moves.size() - 1; i >= 0 && !work.hasFailed(); --i) {
        // With persons 1 and 1003, 1003 first moves to 2006 and then 1 moves to 1003. The other
        // way round, both persons' references would meet under 1003.
        const Move &move = moves.at(i);
        person.bindValue(0, double(move.to));
        person.bindValue(1, move.stored);
        if (!work.exec(person))
            break;
        const bool firstOfNumber = i == 0 || moves.at(i - 1).from != move.from;
        if (!firstOfNumber)
            continue;
        if (move.from >= std::numeric_limits<qint32>::min() && move.from <= kLargestInteger) {
            for (QSqlQuery &reference : references) {
                reference.bindValue(0, int(move.to));
                reference.bindValue(1, int(move.from));
                // This leaves only the inner loop, which is why hasFailed() is asked again before
                // the passages are updated.
                if (!work.exec(reference))
                    break;
            }
        }
        passages.bindValue(0, QString::number(move.to));
        passages.bindValue(1, QString::number(move.from));
        if (!work.hasFailed() && !work.exec(passages))
            break;
    }
    if (work.commit()) {
        // Every moved passage left two differences in the running sums: a row per person again.
        PassageSums::foldSpent(m_db);
        return true;
    }
    *error = u"Personel numaraları düzeltilemedi; hiçbir numara değişmedi.\n\nVeritabanının "
             u"mesajı: "_s
             + work.errorText();
    return false;
}
