#pragma once

#include "Clock.h"

// A clock that stands still, so that "today" is the day the tests choose.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now)
        : m_now(std::move(now))
    {
    }
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now;
};
