/*
 * Joins registry rows with the collected figures for display, and reads or sets terminal clocks on
 * request. Both clock operations pass the same permission and range checks, then reach the control
 * through the access function, which may run the request on another thread but returns only when
 * it is done. The measured drift goes into the shared stats object, from which the next call of
 * rows() picks it up.
 */
#include "TerminalHealth.h"

#include "Clock.h"
#include "TerminalRules.h"
#include "TerminalSet.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {
const QString kLinked = u"Bağlandı"_s;

// Runs `call` on terminal k's control of the family `control` names, where the controls live;
// false, with the control's reason, when it failed or the terminal has no control.
template<typename Call>
bool onControl(const TerminalHealth::TerminalAccess &access, TerminalHealthStats::Control control,
               int k, QString *reason, Call call)
{
    // The request writes to these locals by reference, which works because `access` returns only
    // after the request has run.
    bool done = false;
    access([&](TerminalSet &terminals) {
        // Generic because the two control types are handled alike. A null control leaves `done`
        // false and `reason` as it was.
        const auto run = [&](auto *terminal) {
            if (terminal) {
                // The error text is fetched inside the request, right after the call, while the
                // control is still accessed where it lives.
                done = call(*terminal);
                *reason = terminal->lastErrorText();
            }
        };
        if (control == TerminalHealthStats::Control::Zk)
            run(terminals.zk(k));
        else
            run(terminals.smackBio(k));
    });
    return done;
}
} // namespace

// For controls that live on the caller's thread: the access function runs the request directly.
// The set must outlive this object, since only a reference is held.
TerminalHealth::TerminalHealth(TerminalSet &terminals, TerminalHealthStats &stats,
                               const Clock &clock)
    : TerminalHealth([&terminals](const auto &request) { request(terminals); }, stats, clock)
{
}

TerminalHealth::TerminalHealth(TerminalAccess access, TerminalHealthStats &stats, const Clock &clock)
    : m_access(std::move(access))
    , m_stats(stats)
    , m_clock(clock)
{
}

// Works from the family code in `password`. An empty result means there is no clock to read and no
// figures to look up.
std::optional<TerminalHealthStats::Control> TerminalHealth::controlOf(const RegistryRow &terminal)
{
    if (TerminalRules::isZkCode(terminal.password))
        return TerminalHealthStats::Control::Zk;
    if (terminal.password == u"SMACKBIO"_s)
        return TerminalHealthStats::Control::SmackBio;
    return std::nullopt; // "GOLDENKEY", "MAGICPASS 2", "SMACKBIO2": nothing is connected
}

QList<TerminalHealth::Row> TerminalHealth::rows(const QList<RegistryRow> &registry) const
{
    QList<Row> rows;
    for (const RegistryRow &terminal : registry) {
        Row row;
        row.terminal = terminal;
        row.linked = terminal.aciklama == kLinked;
        const auto control = controlOf(terminal);
        row.hasClock = control.has_value();
        // Rows without a control keep the default figures: zero records, no contact and no drift.
        if (control)
            row.figures = m_stats.figures(*control, terminal.sira);
        rows.append(row);
    }
    return rows;
}

bool TerminalHealth::drifts(const TerminalHealthStats::Figures &figures)
{
    // An unknown drift is not marked. The limit itself still passes: 60 or -60 seconds is not
    // marked, 61 or -61 is.
    return figures.driftSecs && qAbs(*figures.driftSecs) > kDriftMarkSecs;
}

// The checks that both clock operations make before touching a control. The slot range is tested
// here because `sira` comes from the registry and is then used to pick a control.
bool TerminalHealth::allowed(const RegistryRow &terminal, QString *error) const
{
    if (!m_clockReadsAllowed) {
        *error = u"Cihaz saati yalnızca yoklamayı kendisi durduran Cihaz Durumu ekranından "
                 "okunur."_s;
        return false;
    }
    if (!controlOf(terminal)) {
        *error = u"%1: bu cihazın saati okunamaz."_s.arg(terminal.cihazAdi);
        return false;
    }
    if (terminal.sira < 1 || terminal.sira > TerminalSet::kSlots) {
        *error = u"%1: sıra 1 ile 8 arasında değil."_s.arg(terminal.cihazAdi);
        return false;
    }
    return true;
}

bool TerminalHealth::measureDrift(const RegistryRow &terminal, QString *error)
{
    if (!allowed(terminal, error))
        return false;
    const auto control = *controlOf(terminal);
    const int k = terminal.sira;
    QDateTime clock;
    QString reason;
    const bool read = onControl(m_access, control, k, &reason,
                                [&](auto &terminal) { return terminal.ReadClock(k, clock); });
    if (!read) {
        // The earlier drift is dropped, so a stale value is not shown as the current one.
        m_stats.setDrift(control, k, std::nullopt);
        *error = u"%1: cihaz saati okunamadı (%2)."_s.arg(terminal.cihazAdi, reason);
        return false;
    }
    // Whole seconds on both sides: the terminal counts no fractions.
    const QDateTime computer = m_clock.now();
    // Positive when the terminal is ahead. With the terminal at 09:58:30 and the computer at
    // 10:00:00.400, the computer's time is cut to 10:00:00 and the drift is -90, which drifts()
    // marks.
    m_stats.setDrift(control, k, computer.addMSecs(-computer.time().msec()).secsTo(clock));
    return true;
}

bool TerminalHealth::setClock(const RegistryRow &terminal, QString *error)
{
    if (!allowed(terminal, error))
        return false;
    const auto control = *controlOf(terminal);
    const int k = terminal.sira;
    const QDateTime now = m_clock.now();
    QString reason;
    const bool set = onControl(m_access, control, k, &reason,
                               [&](auto &terminal) { return terminal.SetClock(k, now); });
    if (!set) {
        *error = u"%1: cihaz saati ayarlanamadı (%2)."_s.arg(terminal.cihazAdi, reason);
        return false;
    }
    // The drift is read back from the terminal, not assumed to be zero. False here can therefore
    // also mean that the clock was set but the reading after it failed; `error` then tells of the
    // reading.
    return measureDrift(terminal, error);
}
