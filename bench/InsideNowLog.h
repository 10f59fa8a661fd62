#pragma once

#include "Clock.h"
#include "UnitOfWork.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

// A big passage log for the persons-inside benchmarks, made in one statement: `rows` passages
// over `days` days from `firstDay`, each day thousands of passages of `persons` persons,
// entries and exits by turns.
// Person P's K-th passage of a day is an entry when K is even, at 07:00 plus 10 minutes per
// turn; the last person of each three keeps an entry open at the day's end.
inline bool fillInsideNowLog(QSqlDatabase &db, int rows, int days, int persons, QDate firstDay,
                             QTextStream &out)
{
    using namespace Qt::StringLiterals;
    UnitOfWork unit(db);
    const QString block = uR"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE D INTEGER;
DECLARE J INTEGER;
DECLARE P INTEGER;
DECLARE K INTEGER;
BEGIN
  WHILE (I < %1) DO BEGIN
    D = I / (%1 / %2);
    J = MOD(I, %1 / %2);
    P = MOD(J, %3);
    K = J / %3;
    INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD,
        ILGILIKISIAD, DEPARTMAN, TUR1, GELISSAAT, CIKISSAAT)
      VALUES (:I + 1, DATEADD(:D DAY TO DATE '%4'), DATEADD(:D DAY TO DATE '%4'),
        IIF(MOD(:K, 2) = 0, 'Giriş', 'Çıkış'),
        IIF(MOD(:K, 2) = 0, 'Giriş İzni Verildi Teşekkürler', 'Çıkış İzni Verildi Teşekkürler'),
        :P, 'Kişi ' || :P, 'Departman ' || MOD(:P, 7), 'Kat ' || MOD(:P, 4),
        IIF(MOD(:K, 2) = 0, DATEADD(:K * 10 MINUTE TO TIME '07:00:00'), NULL),
        IIF(MOD(:K, 2) = 1, DATEADD(:K * 10 MINUTE TO TIME '07:00:00'), NULL));
    I = I + 1;
  END
END)"_s.arg(rows)
                              .arg(days)
                              .arg(persons)
                              .arg(firstDay.toString(u"yyyy-MM-dd"_s));
    QSqlQuery query(unit.database());
    if (!query.exec(block) || !unit.commit()) {
        out << "fill failed: " << query.lastError().text() << unit.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// The log's last day at 17:00, when a third of the persons are inside.
class LastDayClock : public Clock
{
public:
    explicit LastDayClock(QDate day)
        : m_day(day)
    {
    }
    QDate today() const override { return m_day; }
    QDateTime now() const override { return QDateTime(m_day, QTime(17, 0)); }

private:
    QDate m_day;
};
