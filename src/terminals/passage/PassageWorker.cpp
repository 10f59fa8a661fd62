#include "PassageWorker.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DatabaseLossGuard.h"
#include "TerminalFactories.h"
#include "TerminalLoans.h"
#include "TerminalReconnector.h"
#include "TerminalRegistry.h"
#include "TerminalRules.h"
#include "TerminalSet.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

PassageWorker::PassageWorker(QString settingsFile, Target target, const Clock &clock,
                             TerminalHealthStats &stats, ReceiptStepMaker receipt)
    : m_settingsFile(std::move(settingsFile))
    , m_target(std::move(target))
    , m_clock(clock)
    , m_stats(stats)
    , m_receipt(std::move(receipt))
{
    m_wakeClock.start();
}

PassageWorker::~PassageWorker()
{
    shutDown();
}

bool PassageWorker::ensureOpen()
{
    if (m_poller)
        return true;
    m_settings = std::make_unique<AppSettings>(m_settingsFile);
    m_dm = std::make_unique<DataModule>(*m_settings);
    // The local file first, as the window's data module opened it; then the main connection
    // goes where the sign-in pointed the window's.
    bool opened = m_dm->open(&m_openError);
    if (opened && (!m_target.host.isEmpty() || m_target.path != m_settings->databasePath()))
        opened = m_dm->openDatabaseAt(m_target.host, m_target.path, &m_openError, m_target.port);
    if (!opened) {
        m_dm.reset();
        m_settings.reset();
        return false;
    }
    const TerminalFactories factories = TerminalFactories::network(*m_settings);
    m_terminals = std::make_unique<TerminalSet>([factories](int) { return factories.zk(); },
                                                [factories](int) { return factories.smackBio(); });
    m_terminals->setNoticeHandlers([this](TerminalSet::Kind kind, int slot) {
        const int key = (kind == TerminalSet::Kind::SmackBio ? 100 : 0) + slot;
        return TerminalNotices::Handlers{[this, key] { noticeRecordWaiting(key); },
                                         [this, slot](const QString &text) {
                                             emit terminalNotice(
                                                 u"%1. terminal: %2"_s.arg(slot).arg(text));
                                         }};
    });
    m_poller = std::make_unique<PassagePoller>(*m_dm, *m_terminals, m_clock);
    if (m_receipt)
        m_poller->setReceiptStep(m_receipt(*m_dm, m_clock));
    m_poller->setHealthStats(&m_stats);
    m_databaseLoss = std::make_unique<DatabaseLossGuard>(*m_dm);
    m_lease = std::make_unique<PassageLease>([dm = m_dm.get()] { return dm->database(); }, m_role,
                                             QString());
    m_poller->setTerminalGuard([lease = m_lease.get()] { return lease->mayTouchTerminals(); });
    m_loans = std::make_unique<TerminalLoans>([dm = m_dm.get()] { return dm->database(); });
    m_poller->setSkip([this](int slot, bool smackBio) {
        return m_reconnector && m_reconnector->isLent(slot, smackBio);
    });
    connect(m_poller.get(), &PassagePoller::terminalNotRead, this, &PassageWorker::terminalNotRead);
    connect(m_poller.get(), &PassagePoller::passageRecorded, this, &PassageWorker::passageRecorded);
    connect(m_poller.get(), &PassagePoller::recordSkipped, this, &PassageWorker::recordSkipped);
    connect(m_poller.get(), &PassagePoller::warning, this, &PassageWorker::warning);
    // A tick that failed because the database went away is said once, by the guard.
    connect(m_poller.get(), &PassagePoller::tickFailed, this, [this](const QString &text) {
        if (!m_databaseLoss->absorbFailure(text))
            emit tickFailed(text);
    });
    connect(m_databaseLoss.get(), &DatabaseLossGuard::databaseLost, this,
            &PassageWorker::databaseLost);
    connect(m_databaseLoss.get(), &DatabaseLossGuard::databaseBack, this,
            &PassageWorker::databaseBack);
    return true;
}

void PassageWorker::take(const SessionValues &session)
{
    m_dm->session().terminalFamily = session.terminalFamily;
    m_dm->session().activeInstitutionCode = session.activeInstitutionCode;
}

void PassageWorker::connectAll(const SessionValues &session)
{
    if (!ensureOpen()) {
        emit connectedAll(session.terminalFamily, m_openError);
        return;
    }
    take(session);
    QString error;
    if (!TerminalRegistry::load(m_dm->database(), &m_registry, &error)) {
        emit connectedAll(session.terminalFamily, error);
        return;
    }
    m_registryRead = true;
    m_poller->setRegistry(m_registry);
    m_lease->setInstitution(session.activeInstitutionCode);
    m_lease->setLinked(0, int(m_registry.size()));
    TerminalFamily family = TerminalRegistry::familyOf(m_registry, session.terminalFamily);
    if (m_lease->claim())
        connectTerminals(session, &family, &error);
    tellLease();
    emit connectedAll(family, error);
}

bool PassageWorker::connectTerminals(const SessionValues &session, TerminalFamily *family,
                                     QString *error)
{
    // A terminal a desk's screen has is not touched, also by a holder that just took over.
    const TerminalLoans::Board board = m_loans->read();
    if (board.error.isEmpty())
        m_lent = board.lent;
    QList<RegistryRow> rows, free;
    for (const RegistryRow &row : std::as_const(m_registry)) {
        if (!m_lent.contains(TerminalLoans::addressOf(row)))
            free.append(row);
    }
    TerminalRegistry::ConnectResult result
        = TerminalRegistry::connectAll(m_dm->database(), free, *m_terminals,
                                       m_settings->terminalConnectTimeoutMs(),
                                       session.terminalFamily);
    for (RegistryRow row : std::as_const(m_registry)) {
        for (const RegistryRow &connected : std::as_const(free)) {
            if (connected.sira == row.sira && connected.password == row.password)
                row.aciklama = connected.aciklama;
        }
        rows.append(row);
    }
    result.terminalFamily = TerminalRegistry::familyOf(rows, session.terminalFamily);
    m_registry = rows;
    m_poller->setRegistry(rows);
    m_linked.clear();
    for (int sira : result.markedSlots)
        m_linked.insert(sira, true);
    m_reconnector = std::make_unique<TerminalReconnector>(*m_terminals, m_clock);
    connect(m_reconnector.get(), &TerminalReconnector::stateChanged, this,
            [this](int sira, const QString &code, const QString &text) {
                m_linked.insert(sira, text
                                          == TerminalReconnector::textOf(
                                              TerminalReconnector::State::Connected));
                emit linkStateChanged(sira, code, text);
            });
    m_reconnector->setRegistry(rows);
    for (const QString &address : std::as_const(m_lent))
        m_reconnector->lend(address);
    m_loans->confirm(board.toConfirm, m_lease->token());
    m_lease->setLinked(linkedTerminals(), int(rows.size()));
    *family = result.terminalFamily;
    *error = result.error;
    return result.error.isEmpty();
}

int PassageWorker::linkedTerminals() const
{
    return int(std::count(m_linked.cbegin(), m_linked.cend(), true));
}

void PassageWorker::letTerminalsGo()
{
    // The reconnector waits for its attempts; then every link closes with its control.
    m_reconnector.reset();
    m_terminals->closeAll();
    m_linked.clear();
    m_lent.clear();
    for (const RegistryRow &row : std::as_const(m_registry))
        emit linkStateChanged(row.sira, row.password, u"Başka süreçte"_s);
}

void PassageWorker::tellLease()
{
    const std::optional<PassageLease::Holder> &other = m_lease->otherHolder();
    const QString holder = m_lease->held() ? QString() : other ? other->describe() : QString();
    const QString institution = m_lease->held() ? QString()
                                : other         ? other->institution
                                                : QString();
    const bool live = m_lease->otherIsLive();
    const QString told = u"%1|%2|%3|%4"_s.arg(m_lease->held()).arg(holder, institution).arg(live);
    if (told != m_toldLease) {
        m_toldLease = told;
        emit leaseChanged(m_lease->held(), holder, institution, live);
    }
    if (!holder.isEmpty())
        emit holderStill(m_lease->otherStillMs());
}

void PassageWorker::noticeRecordWaiting(int key)
{
    // Runs inside the control's calls too: only noted here, the tick is asked for through the
    // same channel as the timer's.
    const qint64 now = m_wakeClock.elapsed();
    const qint64 due = m_wakeGate.notice(key, now);
    if (due < 0)
        return;
    if (due <= now) {
        m_wakeGate.woke(key, now);
        emit recordWaiting();
        return;
    }
    QTimer::singleShot(due - now, this, [this, key] {
        m_wakeGate.woke(key, m_wakeClock.elapsed());
        emit recordWaiting();
    });
}

void PassageWorker::tick(const SessionValues &session, bool woken)
{
    // Nothing is polled before the connect-all of the start made the registry known.
    if (m_registryRead) {
        take(session);
        m_lease->setInstitution(session.activeInstitutionCode);
        m_lease->setLinked(linkedTerminals(), int(m_registry.size()));
        // A lease that cannot be read or written because the database went away is that loss:
        // the guard says it once and opens the connection again in its own time.
        bool held = false;
        if (woken && m_reconnector && m_lease->held() && !m_databaseLoss->isLost()
            && m_lease->mayTouchTerminals()) {
            // Renewed within kRenewMs (or just now, by mayTouchTerminals): a wake-up does not
            // write the lease again.
            held = true;
        } else if (!m_databaseLoss->isLost()) {
            held = m_lease->claim();
            const QString error = m_lease->errorText();
            // Another fault than a lost database is said once; a conflict with a process that
            // wrote the row at the same moment is not one (the next tick decides).
            if (!held && !error.isEmpty() && !m_databaseLoss->absorbFailure(error)
                && !error.contains(u"conflict"_s, Qt::CaseInsensitive) && error != m_leaseError)
                emit warning(u"Terminal kirası okunamadı ya da yazılamadı; terminaller "
                             "yoklanmıyor.\n\nVeritabanının mesajı: %1"_s.arg(error));
            m_leaseError = error;
        } else if (m_databaseLoss->beforeTick()) {
            held = m_lease->claim();
        }
        if (!held && m_reconnector)
            letTerminalsGo();
        if (held && !m_databaseLoss->isLost())
            checkRegistry();
        if (held && !m_reconnector) {
            TerminalFamily family = session.terminalFamily;
            QString error;
            if (!connectTerminals(session, &family, &error))
                emit tickFailed(error);
        } else if (held && !woken) {
            // A wake-up stays light: desks are served at the timer's ticks.
            serveDesks();
        } else if (!m_databaseLoss->isLost()) {
            // A desk that does not poll still shows the registry as it is now.
            checkRegistry();
        }
        tellLease();
        if (held) {
            // Before the tick what answered is connected; after it, what the tick found lost
            // is shown as lost at once and tried again. A family the cycles do not poll connects
            // nothing.
            const bool polling = TerminalRules::isPolledFamily(session.terminalFamily);
            m_reconnector->check(polling);
            if (m_databaseLoss->beforeTick())
                m_poller->tick();
            if (m_lease->mayTouchTerminals())
                m_reconnector->check(polling);
        }
    }
    emit tickEnded();
}

void PassageWorker::runOnce(const SessionValues &session)
{
    if (m_reconnector && m_lease->mayTouchTerminals()) {
        take(session);
        m_poller->runOnce(session.terminalFamily);
    } else if (m_lease && m_lease->otherHolder()) {
        emit warning(
            u"Terminaller başka bir süreçte: %1. Veriler terminallerden o süreçte "
            "alınır; bu masa terminallere dokunmaz."_s.arg(m_lease->otherHolder()->describe()));
    }
    emit cycleEnded();
}

void PassageWorker::serveDesks()
{
    if (!m_reconnector || !m_lease || !m_lease->held())
        return;
    const TerminalLoans::Board board = m_loans->read();
    if (!board.error.isEmpty()) {
        // What desks have stays theirs until the table can be read again.
        if (board.error != m_loanError)
            emit warning(u"Masaların terminal istekleri okunamadı; istenen terminaller "
                         "bırakılmış kalıyor.\n\nVeritabanının mesajı: %1"_s.arg(board.error));
        m_loanError = board.error;
        return;
    }
    m_loanError.clear();
    for (const QString &address : board.lent - m_lent)
        m_reconnector->lend(address);
    for (const QString &address : m_lent - board.lent)
        m_reconnector->giveBack(address);
    m_lent = board.lent;
    // Confirmed only now that their links are closed.
    m_loans->confirm(board.toConfirm, m_lease->token());
    for (const TerminalLoans::Key &download : board.downloads)
        m_loans->finishDownload(download, m_lease->token(), runDownloadForDesk());
    if (!board.lent.isEmpty() || !board.downloads.isEmpty())
        m_reconnector->check(true);
}

QString PassageWorker::runDownloadForDesk()
{
    int recorded = 0;
    QString failure;
    const QMetaObject::Connection counting = connect(m_poller.get(),
                                                     &PassagePoller::passageRecorded, this,
                                                     [&recorded] { ++recorded; });
    const QMetaObject::Connection failing = connect(m_poller.get(), &PassagePoller::tickFailed,
                                                    this, [&failure](const QString &text) {
                                                        failure = text;
                                                    });
    m_poller->runOnce(m_dm->session().terminalFamily);
    disconnect(counting);
    disconnect(failing);
    emit cycleEnded();
    if (!failure.isEmpty())
        return failure;
    return u"Terminallerden veriler alındı: %1 geçiş kaydedildi."_s.arg(recorded);
}

void PassageWorker::checkRegistry()
{
    if (m_registryChecked.isValid() && m_registryChecked.elapsed() < kRegistryCheckMs)
        return;
    m_registryChecked.start();
    QList<RegistryRow> rows;
    QString error;
    if (!TerminalRegistry::load(m_dm->database(), &rows, &error))
        return; // the next check reads it again
    const auto same = [](const RegistryRow &a, const RegistryRow &b) {
        // ACIKLAMA is left out: the holder writes it itself.
        return a.sira == b.sira && a.cihazNo == b.cihazNo && a.cihazAdi == b.cihazAdi
               && a.bagTip == b.bagTip && a.ipAdres == b.ipAdres && a.ipPort == b.ipPort
               && a.makineNo == b.makineNo && a.portNo == b.portNo && a.baudRate == b.baudRate
               && a.durumu == b.durumu && a.password == b.password;
    };
    if (std::equal(rows.cbegin(), rows.cend(), m_registry.cbegin(), m_registry.cend(), same))
        return;
    takeRegistry(rows);
    emit registryChanged();
}

void PassageWorker::takeRegistry(const QList<RegistryRow> &rows)
{
    if (!m_reconnector) {
        m_registry = rows;
        m_poller->setRegistry(rows);
        return;
    }
    // A row gone or changed loses its link; a row that stayed keeps it.
    for (const RegistryRow &old : std::as_const(m_registry)) {
        const bool kept = std::any_of(rows.cbegin(), rows.cend(), [&old](const RegistryRow &row) {
            return row.sira == old.sira && row.password == old.password
                   && row.ipAdres == old.ipAdres && row.ipPort == old.ipPort
                   && row.baudRate == old.baudRate;
        });
        if (!kept) {
            m_reconnector->waitForAttempts();
            m_terminals->close(!TerminalRules::isSerialAddress(old.ipAdres)
                                   && old.password == u"SMACKBIO"_s,
                               old.sira);
        }
    }
    m_registry = rows;
    m_poller->setRegistry(rows);
    m_linked.clear();
    m_reconnector->setRegistry(rows, true);
    for (const QString &address : std::as_const(m_lent))
        m_reconnector->lend(address);
    m_lease->setLinked(linkedTerminals(), int(rows.size()));
}

void PassageWorker::shutDown()
{
    // The reconnector waits for its attempts; the controls and the connection go last, the
    // lease given up after the terminals were let go, so the next holder takes it at once.
    m_reconnector.reset();
    if (m_terminals)
        m_terminals->closeAll();
    // What the terminals were cleared of is written down before another process may read them.
    if (m_poller)
        m_poller->confirmCleared();
    if (m_lease)
        m_lease->release();
    m_lease.reset();
    m_registryRead = false;
    m_poller.reset();
    m_databaseLoss.reset();
    m_terminals.reset();
    m_dm.reset();
    m_settings.reset();
}
