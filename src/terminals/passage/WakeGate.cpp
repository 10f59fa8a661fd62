#include "WakeGate.h"

qint64 WakeGate::notice(int key, qint64 nowMs)
{
    Terminal &t = m_terminals[key];
    if (t.held)
        return -1;
    if (!t.everWoke || nowMs - t.lastWakeMs >= kGapMs)
        return nowMs;
    t.held = true;
    return t.lastWakeMs + kGapMs;
}

void WakeGate::woke(int key, qint64 nowMs)
{
    Terminal &t = m_terminals[key];
    t.lastWakeMs = nowMs;
    t.everWoke = true;
    t.held = false;
}
