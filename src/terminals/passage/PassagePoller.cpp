#include "PassagePoller.h"

#include "AppSettings.h"
#include "Clock.h"
#include "CrashPoint.h"
#include "DataModule.h"
#include "PassageProfile.h"
#include "TerminalError.h"
#include "TerminalHealthStats.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"
#include "UnitOfWork.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
constexpr int kLastZkSlot = TerminalRegistry::kLastZkPolledSlot;
constexpr int kLastSmackBioSlot = 6;
constexpr int kLastCardSlot = 2;
const auto kFingerprintReader = u"Parmak İzi Okuyucu"_s;
// Verification modes from here on are not identifications.
constexpr int kFirstIgnoredMode = 180000;
const auto kNoUserNumber = u"kullanıcı numarası -2147483648 ile 2147483647 arasında bir tam sayı"
                           " değil"_s;
} // namespace

PassagePoller::PassagePoller(DataModule &dm, TerminalSet &terminals, const Clock &clock,
                             QObject *parent)
    : QObject(parent)
    , m_dm(dm)
    , m_terminals(terminals)
    , m_clock(clock)
    , m_statements([&dm] { return dm.database(); })
    , m_localStatements([&dm] {
        // The working mode comes from the local file, which the sign-in never moves to a host.
        return dm.localDatabase().isOpen() ? dm.localDatabase() : dm.database();
    })
    , m_decision(clock, BackupLine(dm.settings().backupLinePath()))
    , m_journal([&dm] { return dm.database(); }, clock)
    , m_recorder(m_decision, m_journal)
    , m_setAside(QDir(dm.settings().dataFolder()).filePath(u"Yedek/ayrilan-kayitlar.txt"_s), clock)
{
    m_journal.setPreparedStatements(&m_statements);
}

void PassagePoller::setRegistry(const QList<RegistryRow> &rows)
{
    m_registry = rows;
    m_cursor = 0;
}

bool PassagePoller::fail(const QString &message)
{
    emit tickFailed(message);
    return false;
}

bool PassagePoller::isOffline()
{
    // Read at every tick, so with a statement kept prepared on the local file.
    bool ok = false;
    const double code = m_dm.session().activeInstitutionCode.toDouble(&ok);
    if (!ok)
        return false;
    UnitOfWork uow(m_localStatements, UnitOfWork::ReadingOnly{});
    QList<QVariantList> rows;
    return uow.fetch(u"SELECT FIRST 1 TEL1 FROM KOOPERATIF WHERE BLGLKODU = ?"_s, {code}, 1, &rows)
           && !rows.isEmpty() && rows.first().value(0).toString() == u"Ofline"_s;
}

bool PassagePoller::tick()
{
    // A terminal call may wait; the timer must not start a second tick meanwhile.
    if (m_busy)
        return true;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });

    const quint64 thisTick = ++m_ticks;
    if (isOffline())
        return true;
    const TerminalFamily family = m_dm.session().terminalFamily;
    if (family != TerminalFamily::ZkTeco && family != TerminalFamily::SmackBio
        && family != TerminalFamily::CardReader)
        return true;
    // What an earlier tick or run read but could not record goes first, to keep the order.
    // A clear that no transaction carried for a whole tick (a terminal gone quiet, or not read)
    // is confirmed on its own.
    return recordJournal() && runCycle(family) && confirmClearedBefore(thisTick);
}

bool PassagePoller::runOnce(TerminalFamily family)
{
    if (m_busy)
        return true;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    m_cursor = 0;
    ++m_ticks;
    return recordJournal() && runCycle(family) && confirmClearedBefore(m_ticks + 1);
}

bool PassagePoller::confirmCleared()
{
    return confirmClearedBefore(m_ticks + 1);
}

bool PassagePoller::confirmClearedIn(UnitOfWork &uow, quint64 before, QList<QPair<int, int>> *done)
{
    done->clear();
    for (auto it = m_clearedAt.cbegin(); it != m_clearedAt.cend(); ++it) {
        if (it.value() >= before)
            continue;
        if (!m_journal.markClearedIn(uow, TerminalFamily(it.key().first), it.key().second))
            return false;
        done->append(it.key());
    }
    return true;
}

void PassagePoller::settle(const QList<QPair<int, int>> &done)
{
    for (const QPair<int, int> &slot : done) {
        m_clearedAt.remove(slot);
        m_unconfirmed[TerminalFamily(slot.first)].remove(slot.second);
    }
}

bool PassagePoller::confirmClearedBefore(quint64 before)
{
    if (std::none_of(m_clearedAt.cbegin(), m_clearedAt.cend(),
                     [before](quint64 at) { return at < before; }))
        return true;
    const std::unique_ptr<UnitOfWork> unit = m_journal.begin();
    QList<QPair<int, int>> done;
    if (!confirmClearedIn(*unit, before, &done) || !unit->commit())
        return fail(u"Terminal kayıtları işaretlenemedi; bir sonraki turda işlenecek.\n\n"
                    "Veritabanının mesajı: %1"_s.arg(unit->errorText()));
    settle(done);
    CrashPoint::reach("terminal cleared and confirmed");
    return true;
}

bool PassagePoller::runCycle(TerminalFamily family)
{
    switch (family) {
    case TerminalFamily::ZkTeco:
        return runZkCycle();
    case TerminalFamily::SmackBio:
        return runSmackBioCycle();
    case TerminalFamily::CardReader:
        return runCardReaderCycle();
    default:
        return true;
    }
}

bool PassagePoller::setAside(const QList<SetAsideFile::Entry> &entries)
{
    QString message;
    if (!m_setAside.put(entries, &message))
        return fail(message
                    + u" Kayıtlar terminalde duruyor; bir sonraki turda yeniden"
                      " denenecek."_s);
    if (!message.isEmpty())
        emit recordSkipped(message);
    return true;
}

bool PassagePoller::endsShortOfJournal(TerminalFamily family, int k, qsizetype read, bool whole)
{
    // A slot known to be cleared holds nothing the journal has.
    if (whole || !m_unconfirmed[family].contains(k) || m_clearedAt.contains({int(family), k}))
        return false;
    bool ok = false;
    const qsizetype held = m_journal.unconfirmed(family, k, &ok).size();
    return !ok || read < held;
}

bool PassagePoller::printReceipt(qint64 sirakod, QString *error)
{
    return !m_receipt || m_receipt(sirakod, error);
}

bool PassagePoller::recordJournal()
{
    bool ok = false;
    const QList<JournalEntry> entries = m_journal.pending(&ok);
    if (!ok)
        return fail(u"Terminal kayıtları okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(
            m_journal.errorText()));
    QString error;
    if (!recordEntries(entries, nullptr, nullptr, nullptr, &error))
        return error.isEmpty() ? false : fail(error);
    return true;
}

bool PassagePoller::recordEntries(const QList<JournalEntry> &entries,
                                  std::unique_ptr<UnitOfWork> first,
                                  const std::function<void()> &afterFirst, qsizetype *committed,
                                  QString *error)
{
    bool firstDone = false;
    const auto recorded = [&](const JournalEntry &entry, const PassageDecision::Outcome &out) {
        const auto after = qScopeGuard([&] {
            if (!firstDone && afterFirst)
                afterFirst();
            firstDone = true;
        });
        if (out.status == PassageDecision::Status::BadRecord) {
            // Retired by now; its backup line keeps it should the set-aside file fail.
            QString message;
            if (!m_setAside.put({SetAsideFile::entryOf(entry.id, out.message)}, &message))
                message = out.message + u" "_s + message;
            if (!message.isEmpty())
                emit recordSkipped(message);
            return true;
        }
        if (out.status != PassageDecision::Status::Recorded)
            return true;
        using Receipt = PassageProfile::Receipt;
        const Receipt receipt = PassageProfile::forTerminal(entry.id.family, entry.id.slot).receipt;
        // A receipt that cannot be printed ends the run; the row is saved by then.
        if (receipt == Receipt::BeforeFeedback && !printReceipt(out.sirakod, error)) {
            emit passageRecorded(out.sirakod);
            return false;
        }
        sendFeedback(entry, out);
        emit passageRecorded(out.sirakod);
        return receipt != Receipt::AfterFeedback || printReceipt(out.sirakod, error);
    };
    // `entries` is all the journal holds waiting, so once they are recorded it holds none.
    m_journalDrained = m_recorder.record(entries, m_registry, recorded, error, std::move(first),
                                         committed);
    return m_journalDrained;
}

void PassagePoller::sendFeedback(const JournalEntry &entry, const PassageDecision::Outcome &out)
{
    if (!entry.taken.isValid() || entry.taken.secsTo(m_clock.now()) > kFeedbackWindowSecs)
        return;
    if (m_guard && !m_guard())
        return;
    const int m = entry.id.slot;
    if (m_skip && m_skip(m, entry.id.family == TerminalFamily::SmackBio))
        return;
    if (entry.id.family == TerminalFamily::SmackBio) {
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

bool PassagePoller::loadUnconfirmed(TerminalFamily family)
{
    if (m_unconfirmedKnown.contains(family))
        return true;
    bool ok = false;
    const QList<int> found = m_journal.unconfirmedSlots(family, &ok);
    if (!ok)
        return fail(m_journal.errorText());
    m_unconfirmed[family] = QSet<int>(found.begin(), found.end());
    m_unconfirmedKnown.insert(family);
    return true;
}

void PassagePoller::writeBackupLines(const QList<Identification> &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PassageProfile profile = PassageProfile::forTerminal(lines[i].family, lines[i].slot);
        const bool written = m_decision.backupLine().append(profile.backupLineRecord(lines[i]));
        if (!written && !m_backupFailed)
            emit warning(u"Yedek dosyasına yazılamıyor: %1\n\nGeçişler kaydedilmeye devam ediyor;"
                         " yedek satırları bu sorun giderilene kadar yazılmayacak."_s.arg(
                             QDir::toNativeSeparators(m_decision.backupLine().path())));
        m_backupFailed = !written;
    }
}

bool PassagePoller::stage(UnitOfWork &uow, TerminalFamily family, int k,
                          const QList<Identification> &kept, Staged *staged)
{
    *staged = {};
    // The clears of earlier reads are confirmed first, so that whatever the terminal delivers
    // after its clear counts as new, an identical record of the same second included.
    QList<QPair<int, int>> confirmed;
    qsizetype stillHeld = 0;
    if (!confirmClearedIn(uow, m_ticks + 1, &confirmed)
        || !m_journal.stageIn(uow, family, k, kept, &stillHeld, &staged->added, &staged->takenAt,
                              confirmed.contains(QPair<int, int>(int(family), k))))
        return false;
    staged->held = stillHeld + staged->added.size();
    staged->toRecord = staged->added;
    // What waits in the journal is what this read added, unless an earlier recording stopped
    // short.
    bool ok = true;
    if (!m_journalDrained)
        staged->toRecord = m_journal.pendingIn(uow, &ok);
    return ok;
}

bool PassagePoller::journalAndLetGo(TerminalFamily family, int k, const QList<Identification> &kept,
                                    const QList<Identification> &lines,
                                    const std::function<bool()> &letGo)
{
    QSet<int> &unconfirmed = m_unconfirmed[family];
    QList<QPair<int, int>> carried;
    for (auto it = m_clearedAt.cbegin(); it != m_clearedAt.cend(); ++it)
        carried.append(it.key());
    Staged staged;
    bool journaled = false;
    // Once the journal holds the read: its backup lines, then the terminal lets it go.
    const auto afterJournal = [&] {
        if (journaled)
            return;
        journaled = true;
        settle(carried);
        // Only the records new to the journal: one line per identification, however often the
        // terminal delivers it.
        QList<Identification> newLines, newRecords;
        for (const qsizetype i : std::as_const(staged.takenAt)) {
            newLines.append(lines[i]);
            newRecords.append(kept[i]);
        }
        writeBackupLines(newLines);
        if (m_health)
            m_health->recordsRead(family, k, newRecords);
        if (!letGo) {
            // A read that no longer delivers the earlier records confirmed that they were let
            // go.
            unconfirmed.remove(k);
            return;
        }
        unconfirmed.insert(k);
        // A terminal that does not let go is read again next time, and what it still holds is
        // matched against the journal; its passages are recorded all the same.
        if (!letGo())
            return;
        CrashPoint::reach("terminal cleared, not confirmed");
        if (staged.held > 0)
            m_clearedAt.insert({int(family), k}, m_ticks);
        else
            unconfirmed.remove(k);
    };

    // The read and its first passage in one transaction, committed before the terminal lets the
    // read go; the person gets the feedback before the terminal is cleared.
    std::unique_ptr<UnitOfWork> unit = m_journal.begin();
    QString error;
    bool recorded = true;
    bool together = false;
    if (stage(*unit, family, k, kept, &staged)) {
        if (staged.toRecord.isEmpty()) {
            together = unit->commit();
            if (together)
                CrashPoint::reach("journal committed, terminal not cleared");
        } else {
            qsizetype committed = 0;
            recorded = recordEntries(staged.toRecord, std::move(unit), afterJournal, &committed,
                                     &error);
            together = committed > 0;
        }
    }
    unit.reset();
    if (!together) {
        // The database refused the read with its passage. The read alone, as a transaction of
        // its own, so that a passage the database keeps refusing does not keep the records on
        // the terminal: the journal holds them for the next attempt.
        unit = m_journal.begin();
        const bool staging = stage(*unit, family, k, kept, &staged);
        if (!staging || !unit->commit())
            return fail(u"Terminal kayıtları saklanamadı; kayıtlar terminalde kaldı ve bir sonraki "
                        "turda yeniden okunacak.\n\nVeritabanının mesajı: %1"_s.arg(
                            staging ? unit->errorText() : m_journal.errorText()));
        unit.reset();
        CrashPoint::reach("journal committed, terminal not cleared");
        afterJournal();
        error.clear();
        recorded = recordEntries(staged.toRecord, nullptr, nullptr, nullptr, &error);
    }
    // A receipt that could not be printed stopped the recording after the first passage's
    // commit: the read is journaled all the same.
    afterJournal();
    if (!recorded)
        return error.isEmpty() ? false : fail(error);
    return true;
}

bool PassagePoller::readSlot(int k)
{
    ZkTerminal *zk = m_terminals.zk(k);
    const bool read = zk && zk->ReadLogToBuffer(k);
    noteRead(TerminalFamily::ZkTeco, k, read, zk ? zk->lastErrorText() : QString());
    if (!read)
        return true; // the terminal keeps its records for a later tick
    if (m_health)
        m_health->contact(TerminalFamily::ZkTeco, k);
    QList<Identification> kept;
    QList<SetAsideFile::Entry> unstorable = SetAsideFile::entriesOf(TerminalFamily::ZkTeco, k,
                                                                    zk->takeRefusedRecords());
    bool anyRecord = !unstorable.isEmpty();
    for (;;) {
        Identification id;
        id.family = TerminalFamily::ZkTeco;
        id.slot = k;
        int workCode = 0;
        if (!zk->NextLogRecord(k, id.userNumber, id.verifyMode, id.inOut, id.year, id.month, id.day,
                               id.hour, id.minute, id.second, workCode))
            break;
        id.serial = zk->lastRecordSerial();
        anyRecord = true;
        if (id.userNumber.isEmpty() || id.verifyMode >= kFirstIgnoredMode)
            continue;
        if (!id.normaliseUserNumber()) {
            unstorable.append(SetAsideFile::entryOf(id, kNoUserNumber));
            continue;
        }
        kept.append(id);
    }
    if (!anyRecord && !m_unconfirmed[TerminalFamily::ZkTeco].contains(k))
        return true;
    if (endsShortOfJournal(TerminalFamily::ZkTeco, k, kept.size(), zk->lastReadWhole()))
        return true;
    // Set aside before the clearing: from then on the file is the only place they exist.
    if (!setAside(unstorable))
        return false;
    CrashPoint::reach("terminal read, not journaled");
    const auto clear = [zk, k] { return zk->ClearLog(k); };
    return journalAndLetGo(TerminalFamily::ZkTeco, k, kept, kept,
                           anyRecord ? std::function<bool()>(clear) : nullptr);
}

void PassagePoller::noteRead(TerminalFamily family, int k, bool read, const QString &errorText)
{
    const QPair<int, int> key{int(family), k};
    if (read) {
        m_notRead.remove(key);
        return;
    }
    if (m_notRead.contains(key))
        return;
    m_notRead.insert(key);
    const RegistryRow &row = m_registry.value(m_cursor);
    const QString where = row.ipAdres.isEmpty() ? QString()
                                                : u" (%1:%2)"_s.arg(row.ipAdres, row.ipPort);
    emit terminalNotRead(u"Terminal okunamadı: %1. terminal %2%3: %4"_s
                             .arg(QString::number(k), row.cihazAdi.trimmed(), where,
                                  errorText.isEmpty() ? u"bağlantı yok"_s : errorText));
}

bool PassagePoller::walkRegistry(int lastSlot, bool (PassagePoller::*read)(int))
{
    for (int i = 0; i < m_registry.size(); ++i) {
        m_cursor = i;
        const int k = m_registry[i].sira;
        if (k < 1 || k > lastSlot)
            continue;
        if (m_skip && m_skip(k, read == &PassagePoller::fetchSmackBio))
            continue;
        if (m_guard && !m_guard())
            return true; // the rest waits for the next holder's tick
        if (!(this->*read)(k))
            return false;
    }
    m_cursor = int(m_registry.size()) - 1;
    return true;
}

bool PassagePoller::currentRowIsFingerprintReader() const
{
    return !m_registry.isEmpty() && m_cursor >= 0 && m_cursor < m_registry.size()
           && m_registry[m_cursor].portNo == kFingerprintReader;
}

bool PassagePoller::runZkCycle()
{
    if (!currentRowIsFingerprintReader())
        return true;
    return loadUnconfirmed(TerminalFamily::ZkTeco)
           && walkRegistry(kLastZkSlot, &PassagePoller::readSlot);
}

bool PassagePoller::fetchSmackBio(int k)
{
    SmackBioTerminal *sb = m_terminals.smackBio(k);
    if (!sb)
        return true;
    const bool unconfirmed = m_unconfirmed[TerminalFamily::SmackBio].contains(k);
    const bool loaded = sb->LoadLog(k);
    // "Nothing unread" is an answer too.
    const bool answered = loaded
                          || sb->lastErrorText() == TerminalError::text(TerminalError::NoData);
    noteRead(TerminalFamily::SmackBio, k, answered, sb->lastErrorText());
    if (m_health && answered)
        m_health->contact(TerminalFamily::SmackBio, k);
    if (!loaded) {
        // Nothing unread: when the terminal also takes an acknowledgement of nothing, the link
        // is alive and the last one, which the program did not live to note, went through.
        if (unconfirmed && sb->AcknowledgeLog(k))
            return journalAndLetGo(TerminalFamily::SmackBio, k, {}, {}, nullptr);
        return true;
    }
    QList<Identification> kept;
    bool any = false;
    for (;;) {
        Identification id;
        id.family = TerminalFamily::SmackBio;
        id.slot = k;
        // The record carries no direction of its own: it counts as an entry unless the
        // terminal's DURUMU says otherwise, and the backup line says 0.
        id.inOut = 0;
        int terminal = 0, enrol = 0, secondTerminal = 0;
        if (!sb->FetchLogRecord(k, terminal, enrol, secondTerminal, id.verifyMode, id.year,
                                id.month, id.day, id.hour, id.minute, id.second))
            break;
        CrashPoint::reach("terminal record received");
        id.serial = sb->lastRecordSerial();
        any = true;
        if (enrol <= 0 || id.verifyMode >= kFirstIgnoredMode)
            continue;
        id.userNumber = QString::number(enrol);
        kept.append(id);
    }
    const QList<SetAsideFile::Entry> unstorable = SetAsideFile::entriesOf(TerminalFamily::SmackBio,
                                                                          k,
                                                                          sb->takeRefusedRecords());
    any = any || !unstorable.isEmpty();
    // A fetch cut short journals nothing: a part of what the terminal still holds would look
    // as if it had let the rest go. Nothing was acknowledged, so it all comes again.
    if (!any || !sb->lastErrorText().isEmpty()
        || endsShortOfJournal(TerminalFamily::SmackBio, k, kept.size(), sb->lastReadWhole()))
        return true;
    // Set aside before the acknowledgement: from then on the file is the only place they exist.
    if (!setAside(unstorable))
        return false;
    CrashPoint::reach("terminal read, not journaled");
    // The terminal delivers them again until it is acknowledged, which only a journal that
    // holds them does.
    const auto acknowledge = [sb, k] { return sb->AcknowledgeLog(k); };
    return journalAndLetGo(TerminalFamily::SmackBio, k, kept, kept,
                           any ? std::function<bool()>(acknowledge) : nullptr);
}

bool PassagePoller::runSmackBioCycle()
{
    if (!currentRowIsFingerprintReader())
        return true;
    return loadUnconfirmed(TerminalFamily::SmackBio)
           && walkRegistry(kLastSmackBioSlot, &PassagePoller::fetchSmackBio);
}

bool PassagePoller::readCardReader(int k)
{
    ZkTerminal *zk = m_terminals.zk(k);
    const bool read = zk && zk->ReadLogToBuffer(k);
    noteRead(TerminalFamily::CardReader, k, read, zk ? zk->lastErrorText() : QString());
    if (!read)
        return true;
    if (m_health)
        m_health->contact(TerminalFamily::CardReader, k);
    // The terminal number a record reports is the number the reader is addressed by from then
    // on, and the one its backup line names.
    int machine = k;
    int clearMachine = k;
    QList<Identification> kept;
    QList<int> reported;
    for (;;) {
        Identification id;
        id.family = TerminalFamily::CardReader;
        id.slot = k;
        int terminal = 0, user = 0, enrolTerminal = 0;
        if (!zk->NextLogRecordNumeric(machine, terminal, user, enrolTerminal, id.verifyMode,
                                      id.inOut, id.year, id.month, id.day, id.hour, id.minute))
            break;
        id.serial = zk->lastRecordSerial();
        machine = terminal;
        if (user <= 0 || id.verifyMode >= kFirstIgnoredMode)
            continue;
        if (kept.isEmpty())
            clearMachine = machine;
        id.userNumber = QString::number(user);
        id.second = 0; // card records have no seconds
        kept.append(id);
        reported.append(machine);
    }
    const QList<SetAsideFile::Entry> unstorable
        = SetAsideFile::entriesOf(TerminalFamily::CardReader, k, zk->takeRefusedRecords());
    const bool anyToClear = !kept.isEmpty() || !unstorable.isEmpty();
    // A read whose records are all skipped clears nothing.
    if (!anyToClear && !m_unconfirmed[TerminalFamily::CardReader].contains(k))
        return true;
    if (endsShortOfJournal(TerminalFamily::CardReader, k, kept.size(), zk->lastReadWhole()))
        return true;
    if (!setAside(unstorable))
        return false;
    CrashPoint::reach("terminal read, not journaled");
    // Each line names the terminal number its record reports.
    QList<Identification> lines = kept;
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].slot = reported[i];
    const auto clear = [zk, clearMachine] { return zk->ClearLog(clearMachine); };
    return journalAndLetGo(TerminalFamily::CardReader, k, kept, lines,
                           anyToClear ? std::function<bool()>(clear) : nullptr);
}

bool PassagePoller::runCardReaderCycle()
{
    // Always from the first row, whose reader kind decides.
    m_cursor = 0;
    if (m_registry.isEmpty() || m_registry.first().portNo != u"Kart Okuyucu"_s)
        return true;
    return loadUnconfirmed(TerminalFamily::CardReader)
           && walkRegistry(kLastCardSlot, &PassagePoller::readCardReader);
}
