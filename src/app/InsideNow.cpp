#include "InsideNow.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace InsideNow {

namespace {

const QString allowedEntry = u"Giriş İzni Verildi Teşekkürler"_s;

struct Passage
{
    Visit visit;
    bool entry = false;
    bool allowed = false;
    QTime time; // the entry's or the exit's own time
};

// Later by the time the passage happened, then by number: a passage typed in afterwards for an
// earlier time must not count as the latest.
bool isLater(const Passage &a, const Passage &b)
{
    if (a.time != b.time)
        return !b.time.isValid() || (a.time.isValid() && a.time > b.time);
    return a.visit.sirakod > b.visit.sirakod;
}

} // namespace

bool read(QSqlDatabase db, const QDateTime &now, int overstayMinutes, QList<Visit> *visits,
          QString *error)
{
    visits->clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(u"SELECT SIRAKOD, ILGILIKISIKOD, ISLEMTIPI, ACIKLAMA, GELISSAAT, "
                       "CIKISSAAT, ILGILIKISIAD, DEPARTMAN, TUR1 FROM ISLEM WHERE TARIH = ?"_s)) {
        *error = query.lastError().text();
        return false;
    }
    query.addBindValue(now.date());
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    QHash<QString, Passage> latest;
    while (query.next()) {
        Passage p;
        p.visit.person = query.value(1).toString().trimmed();
        if (p.visit.person.isEmpty())
            continue;
        p.visit.sirakod = query.value(0).toLongLong();
        p.entry = query.value(2).toString() == u"Giriş"_s;
        p.allowed = query.value(3).toString() == allowedEntry;
        p.visit.entryTime = query.value(4).toTime();
        p.time = p.entry ? p.visit.entryTime : query.value(5).toTime();
        p.visit.name = query.value(6).toString();
        p.visit.department = query.value(7).toString();
        p.visit.terminal = query.value(8).toString();
        const auto it = latest.constFind(p.visit.person);
        if (it == latest.constEnd() || isLater(p, *it))
            latest.insert(p.visit.person, std::move(p));
    }
    if (query.lastError().isValid()) {
        *error = query.lastError().text();
        return false;
    }
    for (const Passage &p : std::as_const(latest)) {
        // A refused entry left the person outside the turnstile, whatever came before it.
        if (!p.entry || !p.allowed || !p.visit.entryTime.isValid())
            continue;
        Visit visit = p.visit;
        // An entry stamped later than now (a terminal clock ahead of ours) has just begun.
        const qint64 seconds = std::max<qint64>(0,
                                                QDateTime(now.date(), visit.entryTime).secsTo(now));
        visit.minutesInside = int(seconds / 60);
        visit.overstay = overstayMinutes > 0 && seconds > qint64(overstayMinutes) * 60;
        visits->append(std::move(visit));
    }
    std::sort(visits->begin(), visits->end(), [](const Visit &a, const Visit &b) {
        if (a.entryTime != b.entryTime)
            return a.entryTime < b.entryTime;
        return a.sirakod < b.sirakod;
    });
    return true;
}

} // namespace InsideNow
