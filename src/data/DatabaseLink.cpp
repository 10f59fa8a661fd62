/*
 * Tests a connection with a real round trip, names its target for people, and attaches again from
 * the settings the connection object still holds.
 */
#include "DatabaseLink.h"

#include "DataModule.h"
#include "HostStatementWatchdog.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace DatabaseLink {

bool answers(const QSqlDatabase &db)
{
    // A connection the watchdog cut has no link left: it is not asked again.
    if (!db.isOpen() || HostStatementWatchdog::instance().wasCut(db))
        return false;
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery probe(db);
    // RDB$DATABASE is a Firebird system table holding exactly one row, so a working link must
    // yield a row.
    return probe.exec(u"SELECT 1 FROM RDB$DATABASE"_s) && probe.next();
}

QString target(const QSqlDatabase &db)
{
    if (db.hostName().isEmpty())
        return db.databaseName();
    // Port 3051 on srv gives "srv/3051:path"; an unset port is -1 in Qt and leaves the host alone.
    const QString host = db.port() > 0 ? u"%1/%2"_s.arg(db.hostName()).arg(db.port())
                                       : db.hostName();
    return host + u':' + db.databaseName();
}

bool reopen(DataModule &dm, QString *error)
{
    const QSqlDatabase db = dm.database();
    return dm.openDatabaseAt(db.hostName(), db.databaseName(), error, db.port());
}

} // namespace DatabaseLink
