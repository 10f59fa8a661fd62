#include "PassageWorker.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DatabaseLossGuard.h"
#include "TerminalFactories.h"
#include "TerminalReconnector.h"
#include "TerminalRegistry.h"
#include "TerminalRules.h"
#include "TerminalSet.h"

using namespace Qt::StringLiterals;

PassageWorker::PassageWorker(QString settingsFile, Target target, const Clock &clock,
                             TerminalHealthStats &stats, ReceiptStepMaker receipt)
    : m_settingsFile(std::move(settingsFile))
    , m_target(std::move(target))
    , m_clock(clock)
    , m_stats(stats)
    , m_receipt(std::move(receipt))
{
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
    m_poller = std::make_unique<PassagePoller>(*m_dm, *m_terminals, m_clock);
    if (m_receipt)
        m_poller->setReceiptStep(m_receipt(*m_dm, m_clock));
    m_poller->setHealthStats(&m_stats);
    m_databaseLoss = std::make_unique<DatabaseLossGuard>(*m_dm);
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
    QList<RegistryRow> rows;
    QString error;
    if (!TerminalRegistry::load(m_dm->database(), &rows, &error)) {
        emit connectedAll(session.terminalFamily, error);
        return;
    }
    const TerminalRegistry::ConnectResult result
        = TerminalRegistry::connectAll(m_dm->database(), rows, *m_terminals,
                                       m_settings->terminalConnectTimeoutMs(),
                                       session.terminalFamily);
    m_poller->setRegistry(rows);
    if (!m_reconnector) {
        m_reconnector = std::make_unique<TerminalReconnector>(*m_terminals, m_clock);
        connect(m_reconnector.get(), &TerminalReconnector::stateChanged, this,
                &PassageWorker::linkStateChanged);
    }
    m_reconnector->setRegistry(rows);
    emit connectedAll(result.terminalFamily, result.error);
}

void PassageWorker::tick(const SessionValues &session)
{
    // Nothing is polled before the connect-all of the start made the registry known.
    if (m_reconnector) {
        take(session);
        // Before the tick what answered is connected; after it, what the tick found lost is
        // shown as lost at once and tried again. A screen that suspended polling has the
        // terminals to itself: nothing is connected meanwhile.
        const bool polling = TerminalRules::isPolledFamily(session.terminalFamily);
        m_reconnector->check(polling);
        if (m_databaseLoss->beforeTick())
            m_poller->tick();
        m_reconnector->check(polling);
    }
    emit tickEnded();
}

void PassageWorker::runOnce(const SessionValues &session)
{
    if (m_reconnector) {
        take(session);
        m_poller->runOnce(session.terminalFamily);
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
    // The reconnector waits for its attempts; the controls and the connection go last.
    m_reconnector.reset();
    m_poller.reset();
    m_databaseLoss.reset();
    m_terminals.reset();
    m_dm.reset();
    m_settings.reset();
}
