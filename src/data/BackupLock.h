#pragma once

#include <QString>

// Who is copying a database right now. A copy runs between BEGIN BACKUP and END BACKUP, and
// that state lives in the database itself, where every process on the file sees it but none can
// tell whether the one that set it still runs. So the copier also holds an exclusive lock on a
// small hidden file beside the database (".NAME.yedekleniyor") for as long as the backup state
// is its own, and writes itself into it; the system drops the lock when that process dies,
// however it dies. Another process that can take the lock knows no live process is copying the
// file; one that finds a name written there knows the backup state was left by a copy that
// died. The file keeps group rights, so the service's user and the desks' users share it.
class BackupLock
{
public:
    enum class State {
        Held,        // this process holds the lock
        Busy,        // a live process holds it: it is copying the database now
        Unavailable, // no lock can be made there (a folder this user may not write)
    };

    // Tries the lock of the database file at `databasePath` without waiting.
    explicit BackupLock(const QString &databasePath);
    ~BackupLock();
    BackupLock(const BackupLock &) = delete;
    BackupLock &operator=(const BackupLock &) = delete;

    State state() const { return m_state; }
    // While Held: the copier written in the file that did not end its backup (it died), empty
    // when none. While Busy: the live copier.
    QString owner() const { return m_owner; }

    // While Held: this process begins a backup state of its own, or has ended it.
    bool markBegun();
    void markEnded();
    // Gives the lock up; the destructor does too.
    void release();

    static QString lockPath(const QString &databasePath);

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
    QString m_owner;
};
