#pragma once

#include "FixedClock.h"
#include "Identification.h"
#include "RegistryRow.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// People and accounts the passage tests share: person 1 (KARTNO 25) with the account "Sabah"
// (08:00 to 12:00, prices 1, 2, 3, 4) valid through March 2024.
namespace Fixture {

// Journal rows still on their way: not yet recorded, or not yet known to be let go by their
// terminal. Recorded rows with a serial stay a while after that, for the journal's key.
inline int journalInFlight(TestDatabase &db)
{
    return db
        .scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s)
        .toInt();
}

// Journal rows read and not yet recorded. Recorded rows stay in flight until the next
// transaction, or at the latest the next tick, notes that their terminal let them go.
inline int journalWaiting(TestDatabase &db)
{
    return db.scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT WHERE KAYDEDILDI IS NULL"_s).toInt();
}

inline const QDate kDay{2024, 3, 7};

// A null kontor or tetik becomes SQL NULL, but an empty string that is not null is bound as text,
// so leave the argument out to get NULL.
inline bool addPerson(TestDatabase &t, int sira, int kartNo, const QString &kontor = QString(),
                      const QString &tetik = QString(), const QVariant &bastar = QVariant(),
                      const QVariant &bittar = QVariant())
{
    return t.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, CEPTEL, GRUBU, SIRKETI,"
                  " DEPARTMANI, BOLUMU, KONTOR, TETIK, BASTAR, BITTAR) VALUES"
                  " (?, ?, 'Ayşe', 'Yılmaz', '0555 111 22 33', 'A Grubu', 'Velindo',"
                  " 'Üretim', 'Montaj', ?, ?, ?, ?)"_s,
                  {double(sira), kartNo, kontor.isNull() ? QVariant() : QVariant(kontor),
                   tetik.isNull() ? QVariant() : QVariant(tetik), bastar, bittar});
}

inline bool addAccount(TestDatabase &t, const QString &name, QTime from, QTime to)
{
    return t.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2,"
                  " TUTAR3) VALUES (1, ?, ?, ?, 1, 2, 3, 4)"_s,
                  {name, from, to});
}

// kartId is the person's SIRA: the person added with SIRA 1 and KARTNO 25 needs kartId 1 here.
inline bool addAllowance(TestDatabase &t, int kartId, const QString &account, int miktar,
                         QTime from = QTime(8, 0), QTime to = QTime(12, 0))
{
    return t.exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, BASSAAT, BITSAAT)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                  {kartId, QDate(2024, 3, 1), QDate(2024, 3, 31), account, miktar, from, to});
}

// The row belongs to person 1 in every call. type changes only ISLEMTIPI; the time goes to
// GELISSAAT whatever the type.
inline bool addEntry(TestDatabase &t, int sirakod, const QString &account, QTime at,
                     const QString &type = u"Giriş"_s)
{
    return t.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, OGUNADI,"
                  " GIDISTARIHI, GELISSAAT) VALUES (?, ?, ?, '1', ?, ?, ?)"_s,
                  {sirakod, kDay, type, account, kDay, at});
}

// Splits the time into the separate fields a terminal reports; the date is kDay, so only the time
// of day can vary between records.
inline Identification identification(int slot, const QString &user, int inOut, QTime at,
                                     int family = 1)
{
    Identification id;
    id.family = TerminalFamily(family);
    id.slot = slot;
    id.userNumber = user;
    id.inOut = inOut;
    id.verifyMode = 1;
    id.year = kDay.year();
    id.month = kDay.month();
    id.day = kDay.day();
    id.hour = at.hour();
    id.minute = at.minute();
    id.second = at.second();
    return id;
}

inline RegistryRow terminal(int slot, const QString &durumu = QString())
{
    RegistryRow row;
    row.sira = slot;
    row.cihazAdi = u"Turnike %1"_s.arg(slot);
    row.portNo = u"Parmak İzi Okuyucu"_s;
    row.password = u"ZKSOFTWARE"_s;
    row.durumu = durumu;
    return row;
}

} // namespace Fixture
