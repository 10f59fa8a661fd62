#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>

class Clock;

// Failed sign-ins per client address: from the fifth within a minute the address waits until
// the oldest of them is a minute old before a password is checked again.
class SignInThrottle
{
public:
    static constexpr int kFailures = 5;
    static constexpr qint64 kWindowSecs = 60;
    // Addresses remembered at once; beyond it the stalest are forgotten.
    static constexpr int kMaxAddresses = 10'000;

    explicit SignInThrottle(const Clock &clock);

    // Seconds `address` must still wait, 0 when it may try.
    qint64 waitSecs(const QHostAddress &address);
    void failed(const QHostAddress &address);
    void succeeded(const QHostAddress &address);

private:
    void forgetOld();

    const Clock &m_clock;
    QHash<QString, QList<QDateTime>> m_failures;
};
