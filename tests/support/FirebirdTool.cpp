/*
 * Runs isql-fb as a child process on a database, either for one script to its end or as a session
 * whose input stays open so that the database stays attached. Both use the environment the
 * constructor settles. A held session begins in hold(), which polls the caller's condition, and
 * ends in release(), which also keeps its output.
 */
#include "FirebirdTool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

FirebirdTool::FirebirdTool(Settings settings)
    : m_environment(QProcessEnvironment::systemEnvironment())
{
    if (settings == Settings::Machine) {
        m_environment.remove(u"FIREBIRD"_s);
        m_environment.insert(u"FIREBIRD_LOCK"_s, m_lock.path());
    }
    m_holder.setProcessChannelMode(QProcess::MergedChannels);
}

FirebirdTool::~FirebirdTool()
{
    release();
}

QString FirebirdTool::run(const QString &database, const QString &sql, int *exitCode) const
{
    QProcess isql;
    isql.setProcessEnvironment(m_environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(u"isql-fb"_s,
               {u"-q"_s, u"-bail"_s, u"-ch"_s, u"UTF8"_s, u"-u"_s, u"SYSDBA"_s, database});
    isql.write(sql.toUtf8() + '\n');
    isql.closeWriteChannel();
    // A run past 60 seconds is killed, and the second wait lets it end before its status and
    // output are read; a killed run gives -1.
    if (!isql.waitForFinished(60000))
        isql.kill();
    isql.waitForFinished();
    if (exitCode)
        *exitCode = isql.exitStatus() == QProcess::NormalExit ? isql.exitCode() : -1;
    return QString::fromUtf8(isql.readAll());
}

bool FirebirdTool::hold(const QString &database, const std::function<bool()> &isHeld)
{
    m_holder.setProcessEnvironment(m_environment);
    m_holder.start(u"isql-fb"_s, {u"-q"_s, u"-u"_s, u"SYSDBA"_s, database});
    // The wait ends either when isql has gone or when the file is held, so the state is checked
    // once more to tell the two apart.
    const bool held = m_holder.waitForStarted(10000) && waitFor([this, &isHeld] {
                          return m_holder.state() != QProcess::Running || isHeld();
                      })
                      && m_holder.state() == QProcess::Running;
    if (!held)
        release();
    return held;
}

bool FirebirdTool::holdsLockFile() const
{
    return !QDir(m_lock.path()).entryList({u"fb_lock_*"_s}, QDir::Files).isEmpty();
}

int FirebirdTool::othersAttached(const QSqlDatabase &db)
{
    // A fresh statement sees the attachments as they are now; in Classic mode each process
    // is a server of its own, so other processes show by their process id.
    QSqlQuery query(db);
    query.prepare(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SERVER_PID <> ?"_s);
    query.addBindValue(QCoreApplication::applicationPid());
    // -1 marks a failed query, which 0 would hide as "nobody else attached".
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

bool FirebirdTool::waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // hold() needs this: the state of m_holder changes only as its events are handled.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

void FirebirdTool::release()
{
    if (m_holder.state() == QProcess::NotRunning)
        return;
    // The end of its input makes isql quit by itself; killing is the fallback.
    m_holder.closeWriteChannel();
    if (!m_holder.waitForFinished(10000))
        m_holder.kill();
    m_holder.waitForFinished();
    m_heldOutput = QString::fromUtf8(m_holder.readAll());
}
