#pragma once

#include <QHash>

// Turns the terminals' "a record waits" notices into wake-ups of the poller, each terminal's
// at most once per kGapMs: a terminal that sends notices without pause (or has nothing behind
// them) makes a bounded number of ticks a second, and no notice is lost, since one that comes
// too soon is held for the end of the gap, with every other one that comes meanwhile.
class WakeGate
{
public:
    static constexpr qint64 kGapMs = 50;

    // A notice of terminal `key` at `nowMs` (a steady clock): the time its wake-up is due, at
    // `nowMs` when at once; -1 when a wake-up already held for it covers it.
    qint64 notice(int key, qint64 nowMs);
    // The wake-up of `key` went out at `nowMs`.
    void woke(int key, qint64 nowMs);

private:
    struct Terminal
    {
        qint64 lastWakeMs = 0;
        bool everWoke = false;
        bool held = false;
    };
    QHash<int, Terminal> m_terminals;
};
