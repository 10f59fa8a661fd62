#include "InsideNow.h"

#include "HostStatementWatchdog.h"
#include "PassageTexts.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace InsideNow {

namespace {

bool failed(const QSqlQuery &query, QString *error)
{
    *error = query.lastError().text();
    return false;
}

} // namespace

bool read(QSqlDatabase db, const QDateTime &now, int overstayMinutes, QList<Visit> *visits,
          QString *error)
{
    Tracker whole;
    return whole.refresh(db, now, overstayMinutes, visits, error);
}

bool Tracker::refresh(QSqlDatabase db, const QDateTime &now, int overstayMinutes,
                      QList<Visit> *visits, QString *error)
{
    const HostStatementWatchdog::Watch watch(db);
    visits->clear();
    QVariantList marks;
    if (!readChangeMarks(db, &marks, error))
        return false;
    const bool whole = m_day != now.date() || marks != m_changeMarks;
    if (whole) {
        m_day = now.date();
        m_lastSirakod = 0;
        m_latest.clear();
    }
    if (!readRows(db, whole, error)) {
        // Part of the rows may have been taken in: the next refresh starts again.
        m_day = QDate();
        return false;
    }
    m_changeMarks = marks;
    m_lastWhole = whole;
    *visits = visitsAt(now, overstayMinutes);
    return true;
}

bool Tracker::readChangeMarks(QSqlDatabase db, QVariantList *marks, QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Each is the first key of a descending index.
    if (!query.exec(u"SELECT (SELECT MAX(KAYITNO) FROM DEGISIKLIKKAYDI), (SELECT MAX(SIRA) FROM"
                    " KART) FROM RDB$DATABASE"_s)
        || !query.next())
        return failed(query, error);
    *marks = {query.value(0), query.value(1)};
    return true;
}

bool Tracker::readRows(QSqlDatabase db, bool whole, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(u"SELECT SIRAKOD, ILGILIKISIKOD, ISLEMTIPI, ACIKLAMA, GELISSAAT, "
                       "CIKISSAAT, ILGILIKISIAD, DEPARTMAN, TUR1 FROM ISLEM WHERE TARIH = ?%1"_s.arg(
                           whole ? QString() : u" AND SIRAKOD > ?"_s)))
        return failed(query, error);
    query.addBindValue(m_day);
    if (!whole)
        query.addBindValue(m_lastSirakod - kOverlap);
    if (!query.exec())
        return failed(query, error);
    while (query.next()) {
        // A row read again changes nothing: the latest passage stays the latest.
        Passage p;
        p.visit.sirakod = query.value(0).toLongLong();
        m_lastSirakod = std::max(m_lastSirakod, p.visit.sirakod);
        p.visit.person = query.value(1).toString().trimmed();
        if (p.visit.person.isEmpty())
            continue;
        p.entry = query.value(2).toString() == PassageTexts::entry();
        p.allowed = query.value(3).toString() == PassageTexts::entryGranted();
        p.visit.entryTime = query.value(4).toTime();
        p.time = p.entry ? p.visit.entryTime : query.value(5).toTime();
        p.visit.name = query.value(6).toString();
        p.visit.department = query.value(7).toString();
        p.visit.terminal = query.value(8).toString();
        const auto it = m_latest.constFind(p.visit.person);
        if (it == m_latest.constEnd() || isLater(p, *it))
            m_latest.insert(p.visit.person, std::move(p));
    }
    if (query.lastError().isValid())
        return failed(query, error);
    return true;
}

// Later by the time the passage happened, then by number: a passage typed in afterwards for an
// earlier time must not count as the latest.
bool Tracker::isLater(const Passage &a, const Passage &b)
{
    if (a.time != b.time)
        return !b.time.isValid() || (a.time.isValid() && a.time > b.time);
    return a.visit.sirakod > b.visit.sirakod;
}

QList<Visit> Tracker::visitsAt(const QDateTime &now, int overstayMinutes) const
{
    QList<Visit> visits;
    for (const Passage &p : m_latest) {
        // A refused entry left the person outside the turnstile, whatever came before it.
        if (!p.entry || !p.allowed || !p.visit.entryTime.isValid())
            continue;
        Visit visit = p.visit;
        // An entry stamped later than now (a terminal clock ahead of ours) has just begun. Both
        // are the day's clock times, counted without a time zone lookup for each visit.
        const qint64 seconds = std::max(0, visit.entryTime.secsTo(now.time()));
        visit.minutesInside = int(seconds / 60);
        visit.overstay = overstayMinutes > 0 && seconds > qint64(overstayMinutes) * 60;
        visits.append(std::move(visit));
    }
    std::sort(visits.begin(), visits.end(), [](const Visit &a, const Visit &b) {
        if (a.entryTime != b.entryTime)
            return a.entryTime < b.entryTime;
        return a.sirakod < b.sirakod;
    });
    return visits;
}

} // namespace InsideNow
