#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

// The persons inside now: those whose latest passage today is an allowed entry. It reads the
// database, so passages recorded at other desks count as well as this desk's.
namespace InsideNow {

// One person inside: the entry row that opened the visit and how long ago it was.
struct Visit
{
    qint64 sirakod = 0; // the entry's SIRAKOD, which names the visit
    QString person;     // ILGILIKISIKOD
    QString name;       // ILGILIKISIAD
    QString department; // DEPARTMAN
    QString terminal;   // TUR1
    QTime entryTime;    // GELISSAAT
    int minutesInside = 0;
    bool overstay = false;
};

// Today's visits at `now`, longest inside first. `overstayMinutes` above 0 marks the visits
// longer than that many minutes. Reads only the rows of the day, through the TARIH index. False
// with the database's message in `error` when the read fails.
bool read(QSqlDatabase db, const QDateTime &now, int overstayMinutes, QList<Visit> *visits,
          QString *error);

} // namespace InsideNow
