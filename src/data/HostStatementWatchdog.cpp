/*
 * Keeps one entry per watched connection and lets a single background thread cut the calls that
 * overrun their bound. Callers register a connection with watch(), then wrap calls in a Watch,
 * which arms the entry on construction and disarms it on release. The thread sleeps in run() until
 * the nearest deadline and leaves the judgement to check(). All entries, the silent targets and
 * the stop flag are shared under m_mutex, and the slow probe of the server runs with that mutex
 * let go.
 */
#include "HostStatementWatchdog.h"

#include "HostProbe.h"

#include <QSqlDriver>
#include <QVariant>

#include <ibase.h>

using namespace Qt::StringLiterals;

HostStatementWatchdog &HostStatementWatchdog::instance()
{
    static HostStatementWatchdog watchdog;
    return watchdog;
}

HostStatementWatchdog::~HostStatementWatchdog()
{
    {
        // Set under the lock so the thread cannot test m_stop, miss the notification and then
        // sleep on, which would leave the join waiting.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Identifies a database on a server, so connections to the same one share a probe and a silent
// mark: host "kasa", port 3050 and "/v/a.fdb" give "kasa/3050:/v/a.fdb".
QString HostStatementWatchdog::targetOf(const QSqlDatabase &db)
{
    return u"%1/%2:%3"_s.arg(db.hostName()).arg(db.port()).arg(db.databaseName());
}

void HostStatementWatchdog::watch(const QSqlDatabase &db, int timeoutMs, int probeMs)
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The handle is copied as raw bytes below, so a value of another size is refused and the
    // connection stays unwatched.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return;
    Entry entry;
    entry.handle = *static_cast<const isc_db_handle *>(handle.constData());
    entry.timeout = std::chrono::milliseconds(std::max(timeoutMs, 1));
    entry.target = targetOf(db);
    HostProbe::splitHost(db.hostName(), std::max(db.port(), 0), &entry.host, &entry.port);
    entry.path = db.databaseName();
    entry.user = db.userName();
    entry.password = db.password();
    entry.probeMs = probeMs;
    const std::lock_guard lock(m_mutex);
    // Replaces an entry of the same name, so a reopened connection starts with depth 0 and no cut.
    m_entries.insert(db.connectionName(), entry);
    m_silentTargets.remove(entry.target);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void HostStatementWatchdog::forget(const QString &connectionName)
{
    const std::lock_guard lock(m_mutex);
    m_entries.remove(connectionName);
}

bool HostStatementWatchdog::wasCut(const QSqlDatabase &db) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.constFind(db.connectionName());
    return found != m_entries.cend() && found->cut;
}

bool HostStatementWatchdog::seemsSilent(const QSqlDatabase &db, int waitedMs) const
{
    if (db.hostName().isEmpty())
        return false;
    const QString target = targetOf(db);
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_mutex);
    if (m_silentTargets.contains(target))
        return true;
    for (const Entry &entry : m_entries) {
        // Only calls in progress count; an idle connection keeps an old start time that says
        // nothing about the server.
        if (entry.target == target && entry.depth > 0
            && now - entry.since > std::chrono::milliseconds(waitedMs))
            return true;
    }
    return false;
}

bool HostStatementWatchdog::arm(const QString &name)
{
    bool first = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return false;
        // Watches nest by depth: the outermost goes from 0 to 1 and is first, an inner one from 1
        // to 2 only restarts the bound.
        first = found->depth++ == 0;
        found->since = Clock::now();
        found->deadline = found->since + found->timeout;
    }
    // Only a new deadline can be earlier than the one the thread sleeps to; a later one it finds
    // when it wakes.
    if (first)
        m_wake.notify_one();
    return true;
}

void HostStatementWatchdog::refresh(const QString &name)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(name);
    if (found != m_entries.end() && found->depth > 0) {
        found->since = Clock::now();
        found->deadline = found->since + found->timeout;
    }
}

void HostStatementWatchdog::disarm(const QString &name)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(name);
    if (found == m_entries.end() || found->depth == 0)
        return;
    // A call that began after a cut there and came back on a link still whole: the server
    // answers again.
    const auto silent = m_silentTargets.constFind(found->target);
    // With a cut at second 10, a call begun at 12 clears the mark; one begun at 8 proves nothing
    // about the time after the cut.
    if (!found->cut && silent != m_silentTargets.cend() && found->since > *silent)
        m_silentTargets.erase(silent);
    if (--found->depth > 0) {
        // The enclosing watch goes on with a bound of its own for its next call.
        found->since = Clock::now();
        found->deadline = found->since + found->timeout;
    }
}

void HostStatementWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        const Clock::time_point next = check(lock);
        // The lock may have been released inside check(), so a stop notified meanwhile would be
        // lost if the thread went straight to waiting.
        if (m_stop)
            break;
        if (next == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

HostStatementWatchdog::Clock::time_point HostStatementWatchdog::check(
    std::unique_lock<std::mutex> &lock)
{
    struct Due
    {
        QString name;
        Entry entry;
    };
    QList<Due> due;
    Clock::time_point next = Clock::time_point::max();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // An entry already cut is passed over until watch() replaces it, otherwise its expired
        // deadline would keep the thread spinning.
        if (it->depth == 0 || it->cut)
            continue;
        if (it->deadline > Clock::now())
            next = std::min(next, it->deadline);
        else
            due.append({it.key(), *it});
    }
    if (due.isEmpty())
        return next;

    // Asked without the lock, so the connections' own calls go on meanwhile.
    QHash<QString, bool> answers;
    lock.unlock();
    for (const Due &d : due) {
        // One probe serves every due connection of a target, so three stuck calls on one server
        // wait for a single attempt.
        if (!answers.contains(d.entry.target))
            answers.insert(d.entry.target,
                           HostProbe::attaches(d.entry.host, d.entry.port, d.entry.path,
                                               d.entry.user, d.entry.password, d.entry.probeMs,
                                               nullptr));
    }
    lock.lock();

    const Clock::time_point now = Clock::now();
    for (const Due &d : due) {
        // Looked up afresh by name, since the entries may have changed while the lock was free; a
        // differing handle means the connection was reopened.
        const auto found = m_entries.find(d.name);
        // Let go, ended or begun again meanwhile: nothing to do.
        if (found == m_entries.end() || found->handle != d.entry.handle || found->depth == 0
            || found->cut || found->deadline > now)
            continue;
        if (answers.value(d.entry.target)) {
            // Only the deadline moves. The start time stays, so seemsSilent() still measures the
            // whole wait of this call.
            found->deadline = now + found->timeout;
            continue;
        }
        // Closes the link on this side at once; the call waiting on it returns with an error.
        // Done under the lock, so forget() never lets a handle go while it is cut.
        ISC_STATUS_ARRAY status;
        isc_db_handle handle = found->handle;
        fb_cancel_operation(status, &handle, fb_cancel_abort);
        found->cut = true;
        m_silentTargets.insert(found->target, now);
    }
    return Clock::now(); // looked at again at once, for the next bound
}

HostStatementWatchdog::Watch::Watch(const QSqlDatabase &db)
    : m_name(db.connectionName())
{
    // Remembers whether an entry was found, so that only a successful arm() is matched by a
    // disarm() and the depth stays balanced.
    m_armed = !m_name.isEmpty() && instance().arm(m_name);
}

HostStatementWatchdog::Watch::~Watch()
{
    release();
}

void HostStatementWatchdog::Watch::refresh()
{
    if (m_armed)
        instance().refresh(m_name);
}

void HostStatementWatchdog::Watch::release()
{
    if (m_armed)
        instance().disarm(m_name);
    // Makes a second release harmless: the destructor after an explicit release() must not lower
    // the depth of an enclosing watch.
    m_armed = false;
}
