#pragma once

#include "Identification.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>

#include <optional>

class Clock;

// What the program knows of each terminal's health, gathered from what the polling cycles see
// (contacts and records) and from the clock reads of the terminal health page. Keyed by the
// control a terminal is driven through and its slot, as the cycles and the page name it. The
// cycles note on the passage worker's thread what the window reads: every access is locked.
class TerminalHealthStats
{
public:
    enum class Control { Zk, SmackBio };

    struct Figures
    {
        QDateTime lastContact;           // the last read that the terminal answered
        int recordsToday = 0;            // records read on the computer's today
        QDateTime lastRecord;            // the newest record's own date and time
        std::optional<qint64> driftSecs; // terminal clock minus computer clock, when read
    };

    explicit TerminalHealthStats(const Clock &clock);

    // The ZKTeco and card-reader cycles drive ZKTeco controls.
    static Control controlOf(TerminalFamily family);

    // A read of the terminal's log was answered.
    void contact(TerminalFamily family, int slot);
    // Records new to the program were read; each counts once, however often a terminal
    // delivers it again.
    void recordsRead(TerminalFamily family, int slot, const QList<Identification> &records);
    void setDrift(Control control, int slot, std::optional<qint64> driftSecs);

    Figures figures(Control control, int slot) const;

private:
    struct Entry
    {
        Figures figures;
        QDate countedDay;
    };
    Entry &entry(Control control, int slot);

    const Clock &m_clock;
    mutable QMutex m_lock;
    QHash<int, Entry> m_entries;
};
