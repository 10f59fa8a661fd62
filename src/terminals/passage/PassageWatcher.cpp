/*
 * Runs a look at the passage log on a separate thread and turns what it finds into signals. The
 * outer object keeps the wanted state and posts start and stop to the reader's event loop, where
 * they run in the order they were asked for. There the fallback timer, a database event or a
 * leftover batch leads to the same look, which opens the connection if needed and closes it on
 * failure. Signals are emitted from the reader's thread, so an auto-connected receiver living on
 * another thread gets them queued.
 */
#include "PassageWatcher.h"

#include "HostStatementWatchdog.h"
#include "PassageWatch.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

// The watcher's part on its own thread: the connection, the subscription and the timers.
class PassageWatcher::Reader : public QObject
{
public:
    Reader(PassageWatcher &owner, QString source, HostBounds bounds)
        : m_owner(owner)
        , m_source(std::move(source))
        , m_bounds(bounds)
    {
        // Connection names are shared across the process, so each reader takes its own number; a
        // repeated name would replace another reader's connection.
        static std::atomic_int counter{0};
        m_name = u"velindo-passage-watch-%1"_s.arg(++counter);
    }

    ~Reader() override { stop(); }

    void start()
    {
        // The timers are made here rather than in the constructor, which runs before the move to
        // the reader's thread. A later start reuses them.
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(kFallbackMs);
            connect(m_timer, &QTimer::timeout, this, [this] { lookNow(); });
            m_next = new QTimer(this);
            m_next->setSingleShot(true);
            connect(m_next, &QTimer::timeout, this, [this] { lookNow(); });
        }
        m_watch.forget();
        // Makes the next successful look emit caughtUp again after a restart.
        m_learned = false;
        m_running = true;
        m_timer->start();
        if (open())
            lookNow();
    }

    void stop()
    {
        m_running = false;
        if (m_timer) {
            m_timer->stop();
            m_next->stop();
        }
        close();
    }

private:
    bool open()
    {
        if (m_open)
            return true;
        // A connection is used on the thread that made it; the copy is made from the name
        // alone, which Qt allows from any thread.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_source, m_name);
        if (!db.open()) {
            // The handle must let go of the connection before removeDatabase, or Qt warns that it
            // is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
        m_open = true;
        // A server that falls silent holds this thread no longer than the window's reads.
        if (!db.hostName().isEmpty() && m_bounds.statementMs > 0)
            HostStatementWatchdog::instance().watch(db, m_bounds.statementMs, m_bounds.probeMs);
        QSqlDriver *driver = db.driver();
        const bool byEvents = driver->hasFeature(QSqlDriver::EventNotifications)
                              && driver->subscribeToNotification(
                                  QString::fromLatin1(PassageWatch::kEvent));
        if (byEvents)
            connect(driver, &QSqlDriver::notification, this, [this] { woken(); });
        // The flag outlives stop and start, so reopening the connection does not repeat the
        // signal.
        if (!m_toldWakeUp) {
            m_toldWakeUp = true;
            emit m_owner.wakeUpKnown(byEvents);
        }
        return true;
    }

    void close()
    {
        if (!m_open)
            return;
        m_open = false;
        HostStatementWatchdog::instance().forget(m_name);
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.driver()->disconnect(this);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    // Events of a storm are answered by looks kLeastGapMs apart, each reading all that came.
    void woken()
    {
        // A look already scheduled will also read what this event announced.
        if (!m_running || m_next->isActive())
            return;
        // With a gap of 20 ms, an event 5 ms after the last look schedules one in 15 ms; before
        // any look it runs at once.
        const qint64 since = m_lastLook.isValid() ? m_lastLook.elapsed() : kLeastGapMs;
        if (since >= kLeastGapMs)
            lookNow();
        else
            m_next->start(int(kLeastGapMs - since));
    }

    void lookNow()
    {
        if (!m_running || !open())
            return;
        m_next->stop();
        m_lastLook.start();
        const bool first = !m_learned;
        QString error;
        const QSqlDatabase db = QSqlDatabase::database(m_name, false);
        std::optional<PassageWatch::Found> found;
        {
            const HostStatementWatchdog::Watch bounded(db);
            found = m_watch.look(db, &error);
        }
        if (!found) {
            // The database went away or refused: a new connection at the next look.
            close();
            return;
        }
        // caughtUp goes out before any passagesSeen of the same look.
        if (first) {
            m_learned = true;
            emit m_owner.caughtUp();
        }
        if (!found->sirakods.isEmpty())
            emit m_owner.passagesSeen(found->sirakods, found->late);
        // A zero delay returns to the event loop between batches, so a queued stop can get in.
        if (found->more)
            m_next->start(0);
    }

    PassageWatcher &m_owner;
    QString m_source;
    QString m_name;
    HostBounds m_bounds;
    PassageWatch m_watch;
    QTimer *m_timer = nullptr;
    QTimer *m_next = nullptr;
    QElapsedTimer m_lastLook;
    bool m_open = false;
    bool m_running = false;
    bool m_learned = false;
    bool m_toldWakeUp = false;
};

PassageWatcher::PassageWatcher(QString connectionName, HostBounds bounds, QObject *parent)
    : QObject(parent)
    , m_reader(new Reader(*this, std::move(connectionName), bounds))
{
    m_thread.setObjectName(u"PassageWatcher"_s);
    m_reader->moveToThread(&m_thread);
    // The reader has no parent, since an object with one cannot change threads; it is deleted as
    // its thread finishes.
    QObject::connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    m_thread.start();
}

PassageWatcher::~PassageWatcher()
{
    // The reader ends on its thread: its connection belongs there.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader] { reader->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void PassageWatcher::setWatching(bool on)
{
    if (on == m_watching)
        return;
    // Changes when the request is posted, so isWatching can be ahead of the reader.
    m_watching = on;
    QMetaObject::invokeMethod(
        m_reader,
        [reader = m_reader, on] {
            if (on)
                reader->start();
            else
                reader->stop();
        },
        Qt::QueuedConnection);
}
