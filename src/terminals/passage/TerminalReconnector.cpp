/*
 * Holds one slot per registry row, matched by index, and drives its connection state.
 * setRegistry() fills the slots; check() looks at the links, starts probes that are due and
 * collects finished ones; lend() takes a row out of that cycle and giveBack() returns it. A probe
 * runs on a worker thread with a temporary control, and its answer only decides whether
 * connectControl() then connects the lasting control on the caller's thread. The slots have no
 * lock, so the methods must be called from one thread.
 */
#include "TerminalReconnector.h"

#include "Clock.h"
#include "TerminalLoans.h"
#include "TerminalRegistry.h"
#include "TerminalRules.h"
#include "TerminalSet.h"

#include <QThread>

using namespace Qt::StringLiterals;

// One try on a thread of its own, with a control nobody else uses; `answered` is read only once
// the thread has finished.
struct TerminalReconnector::Attempt
{
    // A started attempt has one of these two, chosen by family code, and its thread destroys it
    // when the try is over.
    std::unique_ptr<ZkTerminal> zk;
    std::unique_ptr<SmackBioTerminal> smackBio;
    bool answered = false;
    // Must have finished before the attempt is destroyed, so the code waits for it before every
    // reset.
    std::unique_ptr<QThread> thread;
};

// Doubles from 2000 ms: one failure gives 2000, four give 16000, and five reach 32000, which is
// cut to 30000. The loop ends once the limit is reached, so a large count cannot overflow; 0 gives
// 2000 as well.
int TerminalReconnector::retryDelayMs(int failures)
{
    int delay = kFirstRetryMs;
    for (int i = 1; i < failures && delay < kLongestRetryMs; ++i)
        delay *= 2;
    return qMin(delay, kLongestRetryMs);
}

QString TerminalReconnector::textOf(State state)
{
    switch (state) {
    case State::Connected:
        return u"Bağlandı"_s;
    case State::Connecting:
        return u"Bağlanıyor"_s;
    case State::Lent:
        return u"Ekranda kullanılıyor"_s;
    case State::Down:
        break;
    }
    return u"Bağlantı Yok"_s;
}

TerminalReconnector::TerminalReconnector(TerminalSet &terminals, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_terminals(terminals)
    , m_clock(clock)
{
}

TerminalReconnector::~TerminalReconnector()
{
    waitForAttempts();
}

void TerminalReconnector::setRegistry(const QList<RegistryRow> &rows, bool tryAtOnce)
{
    // The threads work on attempts that clear() destroys, so they have to end first.
    waitForAttempts();
    m_rows = rows;
    m_slots.clear();
    m_slots.resize(size_t(rows.size()));
    const QDateTime now = m_clock.now();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RegistryRow &row = rows[i];
        Slot &slot = m_slots[size_t(i)];
        slot.managed = TerminalRegistry::isNetworkTerminal(row);
        slot.serial = TerminalRules::isSerialAddress(row.ipAdres);
        // A GOLDENKEY row has no terminal to lose; a serial link is shown as it stands.
        const bool up = row.password == u"GOLDENKEY"_s
                            ? row.sira >= 1 && row.sira <= TerminalSet::kSlots
                            : linkUp(row);
        slot.state = up ? State::Connected : State::Down;
        if (slot.managed && !up) {
            // Connect-all has just tried it once.
            slot.failures = 1;
            slot.due = tryAtOnce ? now : now.addMSecs(retryDelayMs(1));
        }
        // Emitted directly, because setState() would stay silent for a row that is still in its
        // default state Down.
        emit stateChanged(row.sira, row.password, textOf(slot.state));
    }
}

// Asks the lasting control of the row's slot. A slot without a control and a row of another family
// both count as down.
bool TerminalReconnector::linkUp(const RegistryRow &row)
{
    if (TerminalRules::isSerialAddress(row.ipAdres) || TerminalRules::isZkCode(row.password)) {
        ZkTerminal *zk = m_terminals.zk(row.sira);
        return zk && zk->isLinkUp();
    }
    if (row.password == u"SMACKBIO"_s) {
        SmackBioTerminal *sb = m_terminals.smackBio(row.sira);
        return sb && sb->isLinkUp();
    }
    return false;
}

bool TerminalReconnector::connectControl(const RegistryRow &row)
{
    const int k = row.sira;
    if (TerminalRules::isZkCode(row.password)) {
        ZkTerminal *zk = m_terminals.zk(k);
        if (!zk)
            return false;
        // The control may still hold the lost link, so that is closed before connecting again.
        zk->Disconnect();
        return zk->ConnectNetwork(row.ipAdres, row.ipPort.toInt()) && zk->AfterConnect(k, 5, 0);
    }
    // Whatever is not a ZK code is handled as SmackBio here, so callers pass managed rows only.
    SmackBioTerminal *sb = m_terminals.smackBio(k);
    if (!sb)
        return false;
    sb->CloseLink(k);
    return sb->OpenTcpLink(k, row.ipAdres, row.ipPort.toInt(), 0);
}

void TerminalReconnector::startAttempt(int i)
{
    // A copy, captured by value below, so that the thread does not read m_rows.
    const RegistryRow row = m_rows[i];
    Slot &slot = m_slots[size_t(i)];
    auto attempt = std::make_unique<Attempt>();
    if (TerminalRules::isZkCode(row.password))
        attempt->zk = m_terminals.makeZk(row.sira);
    else
        attempt->smackBio = m_terminals.makeSmackBio(row.sira);
    // State and due time stay as they were, so the next check() that may connect tries again.
    if (!attempt->zk && !attempt->smackBio)
        return;
    // Stays valid when the attempt moves into the slot: the move hands over the pointer, and the
    // object itself stays where it is on the heap.
    Attempt *a = attempt.get();
    attempt->thread.reset(QThread::create([row, a] {
        if (a->zk) {
            a->answered = a->zk->ConnectNetwork(row.ipAdres, row.ipPort.toInt());
            // The probe's control goes on the thread that used it, and before the thread ends, so
            // it is gone by the time connectControl() runs.
            a->zk.reset();
        } else {
            a->answered = a->smackBio->OpenTcpLink(row.sira, row.ipAdres, row.ipPort.toInt(), 0);
            a->smackBio.reset();
        }
    }));
    slot.attempt = std::move(attempt);
    slot.attemptStarted = m_clock.now();
    ++slot.attempts;
    slot.attempt->thread->start();
    setState(i, State::Connecting);
}

void TerminalReconnector::finishAttempt(int i)
{
    Slot &slot = m_slots[size_t(i)];
    slot.attempt->thread->wait();
    const bool answered = slot.attempt->answered;
    slot.attempt.reset();
    // A probe that answered still counts as a failure when the lasting control then cannot
    // connect.
    if (answered && connectControl(m_rows[i])) {
        slot.failures = 0;
        setState(i, State::Connected);
        return;
    }
    ++slot.failures;
    // Counted from the start of the attempt, so the time it took is part of the wait: a first
    // failure after 5 seconds was due again at 2 seconds, and the next check() starts a new probe.
    slot.due = slot.attemptStarted.addMSecs(retryDelayMs(slot.failures));
    setState(i, State::Down);
}

void TerminalReconnector::check(bool mayConnect)
{
    const QDateTime now = m_clock.now();
    for (int i = 0; i < int(m_slots.size()); ++i) {
        Slot &slot = m_slots[size_t(i)];
        if (slot.lent)
            continue;
        if (slot.serial)
            setState(i, linkUp(m_rows[i]) ? State::Connected : State::Down);
        if (!slot.managed)
            continue;
        // While an attempt exists the link is not looked at, so a finished probe goes on showing
        // Connecting until a check() that may connect takes its answer.
        if (slot.attempt) {
            if (mayConnect && slot.attempt->thread->isFinished())
                finishAttempt(i);
            continue;
        }
        if (linkUp(m_rows[i])) {
            setState(i, State::Connected);
            continue;
        }
        if (slot.state == State::Connected) {
            // Lost just now: a terminal that restarted is usually back at once.
            slot.failures = 0;
            slot.due = now;
            setState(i, State::Down);
        }
        // A loss noted just above is due now, so its first probe starts in this same pass if
        // connecting is allowed.
        if (mayConnect && now >= slot.due)
            startAttempt(i);
    }
}

void TerminalReconnector::keepClosed(int sira, const QString &familyCode)
{
    for (int i = 0; i < int(m_slots.size()); ++i) {
        if (m_rows[i].sira != sira || m_rows[i].password != familyCode)
            continue;
        Slot &slot = m_slots[size_t(i)];
        if (slot.attempt)
            slot.attempt->thread->wait();
        // The probe's answer is dropped unread, so it cannot lead to a connection.
        slot.attempt.reset();
        // With this off, neither check() nor giveBack() calls connectControl() for the row;
        // setRegistry() decides it anew.
        slot.managed = false;
        setState(i, linkUp(m_rows[i]) ? State::Connected : State::Down);
    }
}

void TerminalReconnector::lend(const QString &address)
{
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const RegistryRow &row = m_rows[i];
        Slot &slot = m_slots[size_t(i)];
        // The loop goes on after a match, since several rows may have the same address. Rows
        // already lent are passed over, so lending twice changes nothing.
        if (slot.lent || TerminalLoans::addressOf(row) != address)
            continue;
        if (slot.attempt)
            slot.attempt->thread->wait();
        slot.attempt.reset();
        slot.lent = true;
        // A serial row counts as ZK whatever its family code, the same rule as in linkUp() and
        // isLent().
        m_terminals.close(!slot.serial && row.password == u"SMACKBIO"_s, row.sira);
        setState(i, State::Lent);
    }
}

void TerminalReconnector::giveBack(const QString &address)
{
    const QDateTime now = m_clock.now();
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const RegistryRow &row = m_rows[i];
        Slot &slot = m_slots[size_t(i)];
        if (!slot.lent || TerminalLoans::addressOf(row) != address)
            continue;
        slot.lent = false;
        slot.failures = 0;
        // If the connection below fails, the row is already due, so the next check() probes it
        // without a wait.
        slot.due = now;
        if (slot.serial) {
            if (ZkTerminal *zk = m_terminals.zk(row.sira)) {
                zk->CommPort = TerminalRules::serialPort(row.ipAdres);
                zk->ConnectSerial(zk->CommPort, 1, row.baudRate);
            }
            // The state comes from the link itself, not from what ConnectSerial returns.
            setState(i, linkUp(row) ? State::Connected : State::Down);
            continue;
        }
        // A screen has just talked to it, so it is connected here at once, within the connect
        // timeout; one that does not answer is tried again as any lost one.
        if (slot.managed && connectControl(row)) {
            setState(i, State::Connected);
            continue;
        }
        setState(i, State::Down);
    }
}

bool TerminalReconnector::isLent(int sira, bool smackBio) const
{
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const Slot &slot = m_slots[size_t(i)];
        if (slot.lent && m_rows[i].sira == sira
            && (!slot.serial && m_rows[i].password == u"SMACKBIO"_s) == smackBio)
            return true;
    }
    return false;
}

void TerminalReconnector::waitForAttempts()
{
    for (Slot &slot : m_slots) {
        if (slot.attempt)
            slot.attempt->thread->wait();
    }
}

TerminalReconnector::State TerminalReconnector::state(int row) const
{
    // An index outside the registry reads as Down.
    return row >= 0 && row < int(m_slots.size()) ? m_slots[size_t(row)].state : State::Down;
}

int TerminalReconnector::attempts(int row) const
{
    return row >= 0 && row < int(m_slots.size()) ? m_slots[size_t(row)].attempts : 0;
}

void TerminalReconnector::setState(int i, State state)
{
    Slot &slot = m_slots[size_t(i)];
    // Repeats end here, so check() can set the state on every pass and receivers hear of changes
    // only.
    if (slot.state == state)
        return;
    slot.state = state;
    emit stateChanged(m_rows[i].sira, m_rows[i].password, textOf(state));
}
