#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariantList>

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
// longer than that many minutes. Reads every row of the day, through the TARIH index. False
// with the database's message in `error` when the read fails.
bool read(QSqlDatabase db, const QDateTime &now, int overstayMinutes, QList<Visit> *visits,
          QString *error);

// The same list kept between reads: it holds each person's latest passage of the day and reads
// only the rows numbered above the last one it has seen. Every hand change to passages, on any
// desk, writes an audit trail row, and renumbering the persons raises the highest person number:
// when either moves, and on a new day and on the first read, it reads the whole day again.
class Tracker
{
public:
    // Rows this far below the last number seen are read again: another desk's passage numbered
    // just before one read here may commit a moment later.
    static constexpr int kOverlap = 100;

    // As read() gives it, but usually from the new rows alone.
    bool refresh(QSqlDatabase db, const QDateTime &now, int overstayMinutes, QList<Visit> *visits,
                 QString *error);

    // Whether the last refresh read the whole day.
    bool lastReadWasWhole() const { return m_lastWhole; }

private:
    struct Passage
    {
        Visit visit;
        bool entry = false;
        bool allowed = false;
        QTime time; // the entry's or the exit's own time
    };

    static bool isLater(const Passage &a, const Passage &b);
    bool readChangeMarks(QSqlDatabase db, QVariantList *marks, QString *error) const;
    bool readRows(QSqlDatabase db, bool whole, QString *error);
    QList<Visit> visitsAt(const QDateTime &now, int overstayMinutes) const;

    QDate m_day;
    QVariantList m_changeMarks; // the audit trail's last KAYITNO, the highest KART.SIRA
    qint64 m_lastSirakod = 0;
    QHash<QString, Passage> m_latest;
    bool m_lastWhole = false;
};

} // namespace InsideNow
