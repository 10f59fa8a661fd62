#include "ServeCommand.h"

#include "AppSettings.h"
#include "Clock.h"
#include "DataModule.h"
#include "JournalLine.h"
#include "PassageEventLines.h"
#include "PassageThread.h"
#include "PollOnceCommand.h"
#include "QuitOnSignal.h"
#include "TerminalHealthStats.h"
#include "TerminalRegistry.h"
#include "TerminalRules.h"
#include "WebService.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

void say(QTextStream &log, int priority, const QString &text)
{
    log << JournalLine::format(priority, text) << Qt::endl;
}

constexpr int kError = JournalLine::Error;
constexpr int kWarning = JournalLine::Warning;
constexpr int kInfo = JournalLine::Info;

// The loop of the service: ticks asked on the timer and by terminals with a record waiting,
// never more than one waiting.
class ServiceLoop : public QObject
{
public:
    ServiceLoop(DataModule &dm, PassageThread &thread, QTextStream &log, QString institution)
        : m_dm(dm)
        , m_thread(thread)
        , m_log(log)
        , m_institution(std::move(institution))
    {
        PassageWorker &work = thread.worker();
        PassageEventLines::attach(
            work, this, [this] { return m_dm.database(); },
            [this](int priority, const QString &text) { say(m_log, priority, text); }, true);
        connect(&work, &PassageWorker::leaseChanged, this, &ServiceLoop::onLease);
        connect(&work, &PassageWorker::terminalNotice, this,
                [this](const QString &text) { say(m_log, kWarning, text); });
        connect(&work, &PassageWorker::tickEnded, this, [this] {
            m_tickAsked = false;
            if (m_tickAgain)
                askTick(true);
        });
        // A terminal with a record waiting asks for the same tick at once.
        connect(&work, &PassageWorker::recordWaiting, this, [this] { askTick(true); });
        m_timer.setInterval(PassagePoller::kIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { askTick(false); });
    }

    // Connects the terminals (when the lease is free) and starts the timer; false with the
    // reason said when the registry cannot be read.
    bool start()
    {
        QEventLoop waiting;
        TerminalFamily family = TerminalFamily::None;
        QString error;
        connect(&m_thread.worker(), &PassageWorker::connectedAll, &waiting,
                [&](TerminalFamily connected, const QString &text) {
                    family = connected;
                    error = text;
                    waiting.quit();
                });
        m_thread.post([session = session()](PassageWorker &w) { w.connectAll(session); });
        waiting.exec();
        if (!error.isEmpty()) {
            say(m_log, kError, u"Terminaller bağlanamadı. %1"_s.arg(error));
            return false;
        }
        // As at the start of the window: the family derived again from the first row.
        QList<RegistryRow> rows;
        m_family = family;
        if (TerminalRegistry::load(m_dm.database(), &rows, &error) && !rows.isEmpty())
            m_family = TerminalRules::deriveFamily(TerminalRules::FamilyRule::MatchOrKeep,
                                                   rows.first(), family);
        m_timer.start();
        return true;
    }

    int refused() const { return m_refused; }

private:
    PassageWorker::SessionValues session() const { return {m_family, m_institution}; }

    // One tick in flight at most. The timer's ask meanwhile is dropped, as the next one comes
    // soon; a terminal's makes one tick follow, however many terminals asked.
    void askTick(bool woken)
    {
        if (m_tickAsked) {
            m_tickAgain = m_tickAgain || woken;
            return;
        }
        m_tickAsked = true;
        m_tickAgain = false;
        m_thread.post([session = session(), woken](PassageWorker &w) { w.tick(session, woken); });
    }

    void onLease(bool heldHere, const QString &holder, const QString &institution, bool live)
    {
        if (heldHere) {
            m_everHeld = true;
            say(m_log, kInfo, u"Terminaller bu serviste yoklanıyor."_s);
            return;
        }
        if (holder.isEmpty())
            return;
        // Two institutions' services on one database would judge the same terminals by
        // different rules, whichever held them: the later one does not start.
        if (live && !m_everHeld && !institution.isEmpty()
            && institution.toDouble() != m_institution.toDouble()) {
            say(m_log, kError,
                u"Bu veritabanının terminallerini başka bir kurum (%1) için çalışan bir süreç "
                "yokluyor: %2. Bir veritabanının terminalleri tek bir kurum için yoklanır; bu "
                "servis başlatılmadı."_s.arg(institution, holder));
            m_refused = 1;
            m_timer.stop();
            QCoreApplication::exit(1);
            return;
        }
        say(m_log, kInfo,
            u"Terminalleri başka bir süreç yokluyor: %1. Bu servis bekliyor; o "
            "durursa terminalleri %2 saniye içinde devralır."_s.arg(holder)
                .arg(double(PassageLease::kLeaseMs + PassagePoller::kIntervalMs) / 1000.0));
    }

    DataModule &m_dm;
    PassageThread &m_thread;
    QTextStream &m_log;
    QString m_institution;
    TerminalFamily m_family = TerminalFamily::None;
    QTimer m_timer;
    bool m_tickAsked = false;
    bool m_tickAgain = false;
    bool m_everHeld = false;
    int m_refused = 0;
};

} // namespace

namespace ServeCommand {

int run(DataModule &dm, const QString &institution, QTextStream &log,
        const PassageWorker::ReceiptStepMaker &receipt)
{
    QString error;
    const QString code = PollOnceCommand::institutionCode(dm.localDatabase(), institution, &error);
    if (code.isEmpty()) {
        say(log, kError, error);
        return 1;
    }
    QList<RegistryRow> rows;
    if (!TerminalRegistry::load(dm.database(), &rows, &error)) {
        say(log, kError, u"Terminal listesi okunamadı. Veritabanının mesajı: %1"_s.arg(error));
        return 1;
    }
    const QStringList unread = TerminalRegistry::unreadSlotNames(rows);
    if (!unread.isEmpty())
        say(log, kWarning,
            u"Bu terminaller hiç okunmuyor (ZKTeco ailesinden terminaller yalnız 1-4. sırada "
            "yoklanır; kayıtları terminalde kalır): %1"_s.arg(unread.join(u", "_s)));

    // Installed before the worker's connections, after Firebird's client set its own handlers.
    QuitOnSignal quitOnSignal;
    const Clock clock;
    TerminalHealthStats stats(clock);
    const QSqlDatabase db = dm.database();
    auto worker = std::make_unique<PassageWorker>(dm.settings().fileName(),
                                                  PassageWorker::Target{db.hostName(),
                                                                        db.databaseName(),
                                                                        std::max(db.port(), 0)},
                                                  clock, stats, receipt);
    worker->setLeaseRole(PassageLease::Role::Service);
    int exitCode = 0;
    {
        PassageThread thread(std::move(worker));
        ServiceLoop loop(dm, thread, log, code);
        if (!loop.start() || loop.refused())
            return 1;
        say(log, kInfo, u"Servis başladı: kurum %1, %2 terminal."_s.arg(code).arg(rows.size()));
        WebService web;
        web.startFromSettings(dm.settings(),
                              {dm.settings().fileName(), db.hostName(), db.databaseName(),
                               std::max(db.port(), 0), code, &stats, &clock},
                              [&log](int priority, const QString &text) {
                                  say(log, priority, text);
                              });
        exitCode = QCoreApplication::exec();
        if (loop.refused())
            exitCode = 1;
        // The thread ends here: the tick in flight finishes, the lease is given up.
    }
    say(log, kInfo, u"Servis durdu."_s);
    return exitCode;
}

} // namespace ServeCommand
