#pragma once

#include "RegistryRow.h"
#include "TerminalHealthStats.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class TerminalSet;

// The terminal health page's logic: per registry row its link state (as the registry shows
// it), what the cycles saw of it and the drift of its clock, which it reads and sets through
// the main window's controls. Those controls belong to the polling cycles, so the page reads a
// clock only while it is open (setClockReadsAllowed), on the worker's thread between two ticks;
// every read is bounded like every other terminal request.
class TerminalHealth
{
public:
    // A terminal whose clock is further off than this, either way, is marked.
    static constexpr qint64 kDriftMarkSecs = 60;

    struct Row
    {
        RegistryRow terminal;
        bool linked = false;   // the registry's "Bağlandı"
        bool hasClock = false; // a ZKTeco or SmackBio terminal: one the program talks to
        TerminalHealthStats::Figures figures;
    };

    // Runs a request on the controls where they live and returns once it has run: the main
    // window's live on the passage worker's thread.
    using TerminalAccess = std::function<void(const std::function<void(TerminalSet &)> &request)>;

    TerminalHealth(TerminalSet &terminals, TerminalHealthStats &stats, const Clock &clock);
    TerminalHealth(TerminalAccess access, TerminalHealthStats &stats, const Clock &clock);

    void setClockReadsAllowed(bool allowed) { m_clockReadsAllowed = allowed; }
    bool clockReadsAllowed() const { return m_clockReadsAllowed; }

    QList<Row> rows(const QList<RegistryRow> &registry) const;

    // Reads the terminal's clock and keeps its drift. False, with a Turkish message, when it is
    // not allowed now, the terminal has no clock the program reads or the read failed (the drift
    // is then unknown).
    bool measureDrift(const RegistryRow &terminal, QString *error);
    // "Saati Eşitle": sets the terminal's clock to the computer's, then measures the drift again.
    bool setClock(const RegistryRow &terminal, QString *error);

    static bool drifts(const TerminalHealthStats::Figures &figures);
    static std::optional<TerminalHealthStats::Control> controlOf(const RegistryRow &terminal);

private:
    bool allowed(const RegistryRow &terminal, QString *error) const;

    TerminalAccess m_access;
    TerminalHealthStats &m_stats;
    const Clock &m_clock;
    bool m_clockReadsAllowed = false;
};
