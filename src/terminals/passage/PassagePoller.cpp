#include "PassagePoller.h"

#include "AppSettings.h"
#include "Clock.h"
#include "CrashPoint.h"
#include "Tdm.h"
#include "TerminalSet.h"
#include "UnitOfWork.h"

#include <QScopeGuard>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
constexpr int kZkFamily = 1;
constexpr int kSmackBioFamily = 2;
constexpr int kLastZkSlot = 4;
// Verification modes from here on are not identifications.
constexpr int kFirstIgnoredMode = 180000;
} // namespace

PassagePoller::PassagePoller(Tdm &tdm, TerminalSet &terminals, const Clock &clock,
                             QObject *parent)
    : QObject(parent)
    , m_tdm(tdm)
    , m_terminals(terminals)
    , m_clock(clock)
    , m_decision(clock, BackupLine(tdm.settings().backupLinePath()))
    , m_journal([&tdm] { return tdm.database(); }, clock)
    , m_recorder([&tdm] { return tdm.database(); }, m_decision, m_journal)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PassagePoller::tick);
}

void PassagePoller::setRegistry(const QList<RegistryRow> &rows)
{
    m_registry = rows;
    m_cursor = 0;
}

void PassagePoller::start()
{
    m_timer.start();
}

void PassagePoller::stop()
{
    m_timer.stop();
}

bool PassagePoller::fail(const QString &message)
{
    emit tickFailed(message);
    return false;
}

bool PassagePoller::isOffline()
{
    QSqlDatabase db = m_tdm.localDatabase().isOpen() ? m_tdm.localDatabase() : m_tdm.database();
    bool ok = false;
    const double code = m_tdm.activeInstitutionCode.toDouble(&ok);
    if (!ok)
        return false;
    UnitOfWork uow(db);
    QSqlQuery q = uow.prepare(u"SELECT FIRST 1 TEL1 FROM KOOPERATIF WHERE BLGLKODU = ?"_s);
    q.addBindValue(code);
    const bool offline = uow.exec(q) && q.next() && q.value(0).toString() == u"Ofline"_s;
    uow.commit();
    return offline;
}

bool PassagePoller::tick()
{
    // A terminal call may wait; the timer must not start a second tick meanwhile.
    if (m_busy)
        return true;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });

    if (isOffline())
        return true;
    const int family = m_tdm.terminalFamily;
    if (family != kZkFamily && !m_cycles.contains(family))
        return true;
    // What an earlier tick or run read but could not record goes first, to keep the order.
    if (!recordJournal())
        return false;
    if (family == kZkFamily)
        return runZkCycle();
    return m_cycles[family](*this);
}

bool PassagePoller::recordJournal()
{
    QString error;
    const auto recorded = [this](const JournalEntry &entry, const PassageDecision::Outcome &out) {
        if (out.status == PassageDecision::Status::BadRecord) {
            emit recordSkipped(out.message);
            return;
        }
        if (out.status != PassageDecision::Status::Recorded)
            return;
        sendFeedback(entry, out);
        emit passageRecorded(out.sirakod);
    };
    if (!m_recorder.recordPending(m_registry, recorded, &error))
        return fail(error);
    return true;
}

void PassagePoller::sendFeedback(const JournalEntry &entry, const PassageDecision::Outcome &out)
{
    if (!entry.taken.isValid() || entry.taken.secsTo(m_clock.now()) > kFeedbackWindowSecs)
        return;
    const int m = entry.id.slot;
    if (entry.id.family == kSmackBioFamily) {
        if (SmackBioTerminal *sb = m_terminals.smackBio(m)) {
            sb->SignalCommand(m, 2);
            if (out.feedback.open) {
                sb->SignalCommand(m, 1);
                sb->SignalCommand(m, 2);
            }
        }
    } else if (ZkTerminal *zk = m_terminals.zk(m)) {
        zk->SignalState(m, 0);
        if (out.feedback.open) {
            zk->SignalCode(0);
            zk->SignalState(m, 1);
        } else {
            zk->SignalCode(2);
        }
        if (out.feedback.extra)
            zk->SignalExtra(out.feedback.extra);
    }
    CrashPoint::reach("feedback sent");
}

bool PassagePoller::readSlot(int k)
{
    ZkTerminal *zk = m_terminals.zk(k);
    if (!zk || !zk->ReadLogToBuffer(k))
        return true; // the terminal keeps its records for a later tick
    QList<Identification> kept;
    bool anyRecord = false;
    for (;;) {
        Identification id;
        id.family = kZkFamily;
        id.slot = k;
        int workCode = 0;
        if (!zk->NextLogRecord(k, id.userNumber, id.verifyMode, id.inOut, id.year, id.month,
                               id.day, id.hour, id.minute, id.second, workCode))
            break;
        anyRecord = true;
        if (id.userNumber.isEmpty() || id.verifyMode >= kFirstIgnoredMode)
            continue;
        kept.append(id);
    }
    if (!anyRecord && !m_unconfirmed.contains(k))
        return true;
    // Journaled and committed before the terminal is cleared: from the clearing on, the
    // journal is the only place these records exist.
    if (!m_journal.stageRead(kZkFamily, k, kept))
        return fail(u"Terminal kayıtları saklanamadı, terminal silinmedi; kayıtlar bir sonraki "
                    "turda yeniden okunacak.\n\nVeritabanının mesajı: %1"_s.arg(
                        m_journal.errorText()));
    if (anyRecord) {
        m_unconfirmed.insert(k);
        if (!zk->ClearLog(k))
            return true; // the next read tells whether it was cleared
        CrashPoint::reach("terminal cleared, not confirmed");
        if (!m_journal.markCleared(kZkFamily, k))
            return fail(u"Terminal kayıtları işaretlenemedi; bir sonraki turda işlenecek.\n\n"
                        "Veritabanının mesajı: %1"_s.arg(m_journal.errorText()));
    }
    // An empty read confirms that the earlier clearing happened.
    m_unconfirmed.remove(k);
    return recordJournal();
}

bool PassagePoller::runZkCycle()
{
    if (m_registry.isEmpty() || m_cursor < 0 || m_cursor >= m_registry.size())
        return true;
    if (m_registry[m_cursor].portNo != u"Parmak İzi Okuyucu"_s)
        return true;
    if (!m_unconfirmedKnown) {
        bool ok = false;
        const QList<int> found = m_journal.unconfirmedSlots(kZkFamily, &ok);
        if (!ok)
            return fail(m_journal.errorText());
        m_unconfirmed = QSet<int>(found.begin(), found.end());
        m_unconfirmedKnown = true;
    }
    for (int i = 0; i < m_registry.size(); ++i) {
        m_cursor = i;
        const int k = m_registry[i].sira;
        if (k < 1 || k > kLastZkSlot)
            continue;
        if (!readSlot(k))
            return false;
    }
    m_cursor = int(m_registry.size()) - 1;
    return true;
}
