#include "PassageWorker.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DatabaseLossGuard.h"
#include "TerminalFactories.h"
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
    QList<RegistryRow> rows = m_registry;
    const TerminalRegistry::ConnectResult result
        = TerminalRegistry::connectAll(m_dm->database(), rows, *m_terminals,
                                       m_settings->terminalConnectTimeoutMs(),
                                       session.terminalFamily);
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
        if (held && !m_reconnector) {
            TerminalFamily family = session.terminalFamily;
            QString error;
            if (!connectTerminals(session, &family, &error))
                emit tickFailed(error);
        }
        tellLease();
        if (held) {
            // Before the tick what answered is connected; after it, what the tick found lost
            // is shown as lost at once and tried again. A screen that suspended polling has the
            // terminals to itself: nothing is connected meanwhile.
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

void PassageWorker::closeSmackBioLinks()
{
    if (!m_terminals)
        return;
    for (int k : {1, 2}) {
        if (SmackBioTerminal *t = m_terminals->smackBio(k))
            t->CloseLink(k);
        if (m_reconnector)
            m_reconnector->keepClosed(k, u"SMACKBIO"_s);
    }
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
