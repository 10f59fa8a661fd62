/*
 * Holds the latest figures per terminal in one hash guarded by one mutex. Writers create an entry
 * on first use and update it under the lock; figures() hands out a copy, so a reader keeps no
 * reference into the hash.
 */
#include "TerminalHealthStats.h"

#include "Clock.h"

namespace {
int keyOf(TerminalHealthStats::Control control, int slot)
{
    // Slot 3 gives 3 for Zk and 1003 for SmackBio, so the same slot on both controls has two
    // entries. This holds while slots stay below 1000.
    return (control == TerminalHealthStats::Control::SmackBio ? 1000 : 0) + slot;
}
} // namespace

TerminalHealthStats::TerminalHealthStats(const Clock &clock)
    : m_clock(clock)
{
}

TerminalHealthStats::Control TerminalHealthStats::controlOf(TerminalFamily family)
{
    return family == TerminalFamily::SmackBio ? Control::SmackBio : Control::Zk;
}

// Creates a default entry when there is none. The caller must hold m_lock and keep it while using
// the reference.
TerminalHealthStats::Entry &TerminalHealthStats::entry(Control control, int slot)
{
    return m_entries[keyOf(control, slot)];
}

void TerminalHealthStats::contact(TerminalFamily family, int slot)
{
    const QMutexLocker lock(&m_lock);
    entry(controlOf(family), slot).figures.lastContact = m_clock.now();
}

void TerminalHealthStats::recordsRead(TerminalFamily family, int slot,
                                      const QList<Identification> &records)
{
    if (records.isEmpty())
        return;
    const QMutexLocker lock(&m_lock);
    Entry &e = entry(controlOf(family), slot);
    const QDate today = m_clock.today();
    // The first records of a new day restart the count: 40 from yesterday and 3 now give 3. A new
    // entry has a null day and starts the same way.
    if (e.countedDay != today) {
        e.countedDay = today;
        e.figures.recordsToday = 0;
    }
    e.figures.recordsToday += int(records.size());
    for (const Identification &id : records) {
        const QDateTime stamped(id.date(), id.time(true));
        // The newest stamp wins whatever the order of delivery, and a record with an impossible
        // date or time is counted but does not move it.
        if (stamped.isValid() && (!e.figures.lastRecord.isValid() || stamped > e.figures.lastRecord))
            e.figures.lastRecord = stamped;
    }
}

void TerminalHealthStats::setDrift(Control control, int slot, std::optional<qint64> driftSecs)
{
    const QMutexLocker lock(&m_lock);
    entry(control, slot).figures.driftSecs = driftSecs;
}

TerminalHealthStats::Figures TerminalHealthStats::figures(Control control, int slot) const
{
    const QMutexLocker lock(&m_lock);
    // Looks up without inserting, so asking about an unseen terminal leaves the hash unchanged.
    const auto it = m_entries.constFind(keyOf(control, slot));
    if (it == m_entries.constEnd())
        return {};
    Figures f = it->figures;
    // A count of an earlier day is no count of today.
    if (it->countedDay != m_clock.today())
        f.recordsToday = 0;
    return f;
}
