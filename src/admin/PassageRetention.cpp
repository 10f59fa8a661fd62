/*
 * Deletes old passages from ISLEM in one run. The run checks that it may start, fixes the first
 * day to keep, counts the older rows, asks, copies the database and only then deletes in one unit
 * of work; after a commit that removed rows it folds the running sums. Each step returns before
 * the next begins, so stopping ahead of the delete leaves ISLEM as it was.
 */
#include "PassageRetention.h"

#include "AppSettings.h"
#include "Clock.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "MonthsBackCommand.h"
#include "PassageSums.h"
#include "UnitOfWork.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
}

PassageRetention::PassageRetention(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                   DatabaseBackup::CopyStep copy)
    : m_dm(dm)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_copy(std::move(copy))
{
}

QString PassageRetention::title()
{
    return u"Eski Geçişleri Sil"_s;
}

namespace {
MonthsBackCommand::Words words()
{
    return {PassageRetention::title(), u"RetainPassageMonths"_s, u"hiçbir geçiş silinmedi."_s,
            u"Eski geçişler yalnızca ana makinada çalışan programdan silinebilir"_s,
            u"Eski geçişleri silmek için şifreyi Giriniz:"_s};
}
} // namespace

int PassageRetention::months(const AppSettings &settings)
{
    return MonthsBackCommand::months(settings, words().setting);
}

// Where the target month is shorter, addMonths takes its last day: 31 May 2024 with 3 months gives
// 29 February 2024, so a passage of the 28th goes and one of the 29th stays.
QDate PassageRetention::firstKeptDay(const QDate &today, int months)
{
    return today.addMonths(-months);
}

void PassageRetention::say(const QString &text, bool failure)
{
    m_dialogs.message(failure ? Dialogs::Icon::Warning : Dialogs::Icon::Information, title(), text);
}

// Says its own failure, so run only returns. A row whose TARIH is NULL fails the comparison and is
// neither counted here nor deleted later by the same condition.
bool PassageRetention::countOlder(const QDate &firstKept, int *count)
{
    QSqlQuery query(m_dm.database());
    query.prepare(u"SELECT COUNT(*) FROM ISLEM WHERE TARIH < ?"_s);
    query.addBindValue(firstKept);
    if (!query.exec() || !query.next()) {
        say(u"Eski geçişler sayılamadı; hiçbir geçiş silinmedi.\n\nVeritabanının mesajı: "_s
            + query.lastError().text());
        return false;
    }
    *count = query.value(0).toInt();
    return true;
}

int PassageRetention::run()
{
    const std::optional<int> keptMonths = MonthsBackCommand::mayStart(m_dm, m_dialogs, words());
    if (!keptMonths)
        return -1;
    // Worked out once: the count, the question, the DELETE and the folding share this day even
    // when midnight passes during the copy.
    const QDate firstKept = firstKeptDay(m_clock.today(), *keptMonths);
    int older = 0;
    if (!countOlder(firstKept, &older))
        return -1;
    if (older == 0) {
        say(u"%1 tarihinden eski geçiş yok; hiçbir geçiş silinmedi."_s.arg(
                DisplayFormats::date(firstKept)),
            false);
        return 0;
    }
    if (!m_dialogs.askYesNo(Dialogs::Icon::Warning, title(),
                            u"%1 tarihinden eski %2 geçiş kaydı silinecektir; önce veritabanının "
                            u"yedeği alınır.\nDevam Etmek İsiyor musunuz ?"_s
                                .arg(DisplayFormats::date(firstKept))
                                .arg(older)))
        return -1;

    const std::optional<QString> target = MonthsBackCommand::freshCopy(m_dm, m_dialogs, m_clock,
                                                                       m_copy, m_busy, words());
    if (!target)
        return -1;
    QString error;

    if (m_busy)
        m_busy(true);
    // Holds a row count only once the DELETE has run and the commit has succeeded; a failure of
    // either leaves or puts back -1, which the branches below read as a failed removal.
    int removed = -1;
    {
        UnitOfWork work(m_dm.database());
        QSqlQuery remove = work.prepare(u"DELETE FROM ISLEM WHERE TARIH < ?"_s);
        remove.addBindValue(firstKept);
        if (work.exec(remove))
            removed = remove.numRowsAffected();
        if (!work.commit()) {
            removed = -1;
            error = work.errorText();
        }
    }
    if (removed > 0) {
        // Each removed passage left its differences in the running sums; the removed days'
        // cancel out and go, the persons' shrink to a row each.
        PassageSums::foldDays(m_dm.database(), QDate(1, 1, 1), firstKept);
        PassageSums::foldSpent(m_dm.database());
    }
    if (m_busy)
        m_busy(false);
    if (removed < 0) {
        say(u"Eski geçişler silinemedi; hiçbir geçiş silinmedi.\n\nVeritabanının mesajı: "_s
            + error);
        return -1;
    }
    // Reports the rows the DELETE affected, not the earlier count, since passages may have changed
    // while the question stood open.
    say(u"%1 tarihinden eski %2 geçiş kaydı silindi.\nAlınan yedek: %3"_s
            .arg(DisplayFormats::date(firstKept))
            .arg(removed)
            .arg(QDir::toNativeSeparators(*target)),
        false);
    return removed;
}
