/*
 * Keeps a short list of failure times per client address, oldest first. The caller asks waitSecs()
 * before checking a password and then reports the outcome: failed() adds a time, succeeded() drops
 * the address's list. Asking records no attempt.
 */
#include "SignInThrottle.h"

#include "Clock.h"

namespace {

// IPv4 clients on a dual-stack socket come as ::ffff:a.b.c.d; both forms are one address.
QString keyOf(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

SignInThrottle::SignInThrottle(const Clock &clock)
    : m_clock(clock)
{
}

qint64 SignInThrottle::waitSecs(const QHostAddress &address)
{
    const auto it = m_failures.find(keyOf(address));
    if (it == m_failures.end())
        return 0;
    const QDateTime now = m_clock.now();
    QList<QDateTime> &times = it.value();
    times.removeIf([&](const QDateTime &t) { return t.secsTo(now) >= kWindowSecs; });
    if (times.size() < kFailures)
        return 0;
    // With failures at 0, 10, 20, 30 and 40 seconds, asking at 45 gives 60 - 45 = 15.
    return std::max<qint64>(1, kWindowSecs - times.first().secsTo(now));
}

void SignInThrottle::failed(const QHostAddress &address)
{
    if (m_failures.size() >= kMaxAddresses)
        forgetOld();
    QList<QDateTime> &times = m_failures[keyOf(address)];
    times.append(m_clock.now());
    if (times.size() > kFailures)
        times.removeFirst();
}

void SignInThrottle::succeeded(const QHostAddress &address)
{
    m_failures.remove(keyOf(address));
}

void SignInThrottle::forgetOld()
{
    const QDateTime now = m_clock.now();
    // The last time is the newest, so an address goes only when all its failures are out of the
    // window. Lists emptied by waitSecs() stay in the table, hence the check before last().
    for (auto it = m_failures.begin(); it != m_failures.end();)
        it = it.value().isEmpty() || it.value().last().secsTo(now) >= kWindowSecs
                 ? m_failures.erase(it)
                 : std::next(it);
    // When too few were old enough to go, the whole table is emptied, which keeps its size
    // bounded.
    if (m_failures.size() >= kMaxAddresses)
        m_failures.clear();
}
