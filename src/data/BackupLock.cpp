/*
 * Holds an flock on a hidden file beside the database and keeps the copier's name inside it. The
 * constructor decides the state once; markBegun() and markEnded() then write and clear the name,
 * and do so only while Held. The descriptor stays open only in that state, because closing it is
 * what gives the lock up. The file itself is never deleted here.
 */
#include "BackupLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QString readOwner(int fd)
{
    char buffer[512];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QString::fromUtf8(buffer, n).trimmed() : QString();
}
} // namespace

QString BackupLock::lockPath(const QString &databasePath)
{
    // The same file whatever name it is reached by, so two processes never lock apart.
    const QFileInfo info(databasePath);
    // Empty when the database file does not exist; the absolute path serves then. /data/a.fdb
    // gives /data/.a.fdb.yedekleniyor.
    const QString canonical = info.canonicalFilePath();
    const QFileInfo file(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    return file.absolutePath() + u"/."_s + file.fileName() + u".yedekleniyor"_s;
}

BackupLock::BackupLock(const QString &databasePath)
{
    const QByteArray path = QFile::encodeName(lockPath(databasePath));
    // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited one would
    // hold the lock after this process has ended.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (m_fd < 0)
        return;
    // Made with the umask's rights; the maker widens them to the group, which shares the data.
    struct stat info
    {};
    if (::fstat(m_fd, &info) == 0 && info.st_uid == ::geteuid())
        ::fchmod(m_fd, 0660);
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Held;
    } else {
        // errno is read at once, before readOwner() and close() can change it.
        m_state = (errno == EWOULDBLOCK) ? State::Busy : State::Unavailable;
    }
    // Read after the lock attempt, as the state decides what the name means. It can be empty while
    // Busy: the copier locks first and writes its name later.
    m_owner = readOwner(m_fd);
    if (m_state != State::Held) {
        ::close(m_fd);
        m_fd = -1;
    }
}

BackupLock::~BackupLock()
{
    release();
}

bool BackupLock::markBegun()
{
    if (m_state != State::Held)
        return false;
    const QByteArray text = u"%1 %2 %3\n"_s.arg(QSysInfo::machineHostName())
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                                .toUtf8();
    // On disk before the backup state is, so a power cut cannot leave the state unnamed.
    const bool written = ::ftruncate(m_fd, 0) == 0
                         && ::pwrite(m_fd, text.constData(), size_t(text.size()), 0)
                                == ssize_t(text.size())
                         && ::fdatasync(m_fd) == 0;
    if (written)
        m_owner = QString::fromUtf8(text).trimmed();
    return written;
}

void BackupLock::markEnded()
{
    if (m_state != State::Held)
        return;
    if (::ftruncate(m_fd, 0) == 0)
        ::fdatasync(m_fd);
    m_owner.clear();
}

// Leaves the file's text alone, so a release without markEnded() leaves the name for the next
// holder to find. A second call does nothing.
void BackupLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_state == State::Held)
        m_state = State::Unavailable;
}
