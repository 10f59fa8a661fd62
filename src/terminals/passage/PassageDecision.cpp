#include "PassageDecision.h"

#include "Clock.h"
#include "DbRules.h"
#include "Identification.h"
#include "PassageProfile.h"
#include "PassageTexts.h"
#include "RegistryRow.h"
#include "UnitOfWork.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// The ISLEM row being built; a null QVariant stays NULL in the table.
struct Row
{
    QVariant tarih, islemTipi, ilgiliKisiKod, konu, aciklama, ilgiliKisiAd, tur1, tel, bankaAd,
        gidisTarihi, donusTarihi, evrakTuru, gelisSaat, cikisSaat, ogunAdi, bolumAdi, grubu,
        departman, sirketi, parmakIziNo, fiyat;
};

// Columns shorter than the person or terminal columns they copy: cut rather than fail, or the
// record would block every later one.
QVariant cut(const QVariant &value, int length)
{
    if (value.isNull())
        return value;
    return value.toString().left(length);
}

struct Person
{
    QVariant kartId; // KART.SIRA as the INTEGER the allowance tables hold; NULL matches nothing
    QVariant bastar, bittar;
    bool credit = false;
    bool noTrigger = false;
};

// The direction of a passage, the time it is stored with and the time the account window
// judges.
struct Direction
{
    bool entry = true;
    QTime time;
    QTime windowTime;
};

Direction directionOf(const Identification &id, const RegistryRow &terminal,
                      const PassageProfile &profile)
{
    // A terminal with a direction decides it; otherwise the record does.
    Direction d;
    d.entry = id.inOut == 0;
    bool recordDecides = true;
    if (terminal.durumu == PassageTexts::entry() || terminal.durumu == PassageTexts::exit()) {
        d.entry = terminal.durumu == PassageTexts::entry();
        recordDecides = false;
    }
    bool seconds = profile.precision == PassageProfile::TimePrecision::Seconds;
    if (profile.precision == PassageProfile::TimePrecision::MinutesWhenRecordDecides)
        seconds = !(recordDecides && d.entry);
    d.time = id.time(seconds);
    // Terminal 2 stores the minute of a default entry but still judges the window to the second.
    d.windowTime = id.time(profile.precision != PassageProfile::TimePrecision::Minutes);
    return d;
}

class Judgement
{
public:
    Judgement(UnitOfWork &uow, const Clock &clock, const PassageProfile &profile)
        : m_uow(uow)
        , m_clock(clock)
        , m_profile(profile)
    {
    }

    // `person` holds the person's row and the applying allowance of the account window.
    bool run(const Identification &id, const RegistryRow &terminal, const Direction &direction,
             const QVariantList &person, PassageDecision::Outcome &out);

private:
    bool accountRule();
    void departedRule();
    bool creditRule();
    void refuse(const QString &subject)
    {
        m_row.aciklama = PassageTexts::refused();
        m_row.konu = subject;
    }
    QVariant refusedPrice() const
    {
        return m_profile.refusalLeavesPriceEmpty ? QVariant() : QVariant(0.0);
    }
    // The first row of `sql`; false on an error or when it gives none.
    bool query(QVariantList &row, int columns, const QString &sql, const QVariantList &values)
    {
        QList<QVariantList> rows;
        if (!m_uow.fetch(sql, values, columns, &rows) || rows.isEmpty())
            return false;
        row = rows.first();
        return true;
    }

    UnitOfWork &m_uow;
    const Clock &m_clock;
    const PassageProfile &m_profile;
    Row m_row;
    Person m_person;
    QDate m_date;
    QString m_account;
    QVariant m_allowance; // MIKTAR of the applying HAKEDIS row
    bool m_accountAllowed = false;
};

bool Judgement::accountRule()
{
    if (m_account.isEmpty()) {
        m_row.bankaAd = PassageTexts::noAccount();
        if (!m_profile.noAccountWritesBankOnly) {
            m_row.ogunAdi = PassageTexts::noAccount();
            m_row.fiyat = refusedPrice();
        }
        refuse(PassageTexts::noAllowance());
        return true;
    }
    // The day's entries under the account and its prices, in one statement.
    QVariantList q;
    if (!query(q, 5,
               u"SELECT (SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = ? AND TARIH = ?"
               " AND OGUNADI = ? AND ISLEMTIPI = ?), P.TUTAR, P.TUTAR1, P.TUTAR2, P.TUTAR3"
               " FROM RDB$DATABASE LEFT JOIN (SELECT FIRST 1 TUTAR, TUTAR1, TUTAR2, TUTAR3"
               " FROM OGUNTANIM WHERE OGUNADI = ?) P ON 1 = 1"_s,
               {m_row.ilgiliKisiKod, m_date, m_account, PassageTexts::entry(), m_account}))
        return false;
    const qint64 entries = q.value(0).toLongLong();
    m_row.ogunAdi = m_account;
    if (!m_allowance.isNull() && entries < m_allowance.toLongLong()) {
        int price = int(std::min<qint64>(entries, 3));
        if (price == 3 && m_profile.fourthPrice == PassageProfile::FourthPrice::Tutar2)
            price = 2;
        m_row.fiyat = q.value(1 + price).toDouble(); // an account without prices costs 0
        m_row.konu = m_profile.allowedSubject;
        m_row.aciklama = PassageTexts::entryGranted();
        m_accountAllowed = true;
    } else {
        m_row.fiyat = refusedPrice();
        refuse(PassageTexts::noAllowance());
    }
    return true;
}

void Judgement::departedRule()
{
    // Judged by the computer's date: a person who has left cannot enter with a terminal whose
    // clock is behind.
    if (m_person.bastar.isNull() || m_person.bittar.isNull())
        return;
    if (m_clock.today() > m_person.bittar.toDate())
        refuse(PassageTexts::departed());
}

bool Judgement::creditRule()
{
    if (!m_person.credit || (m_profile.creditOnlyAfterAccountAllows && !m_accountAllowed))
        return true;
    // S, the day's allowance over every account; the latest expiry, whose absence refuses; C,
    // the day's entries over every account.
    QVariantList q;
    if (!query(q, 3,
               u"SELECT (SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = ?"
               " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)),"
               " (SELECT MAX(TARIHB) FROM KONTORHAKKI WHERE KARTID = ?),"
               " (SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = ? AND TARIH = ?"
               " AND ISLEMTIPI = ?) FROM RDB$DATABASE"_s,
               {m_person.kartId, m_date, m_person.kartId, m_row.ilgiliKisiKod, m_date,
                PassageTexts::entry()}))
        return false;
    const qint64 allowance = q.value(0).toLongLong();
    const QDate expiry = q.value(1).toDate();
    const qint64 entries = q.value(2).toLongLong();
    if (entries < allowance && expiry.isValid() && m_date <= expiry) {
        m_row.aciklama = PassageTexts::entryGranted();
        m_row.konu = PassageTexts::passageAllowed();
    } else {
        refuse(PassageTexts::noAllowance());
    }
    return true;
}

bool Judgement::run(const Identification &id, const RegistryRow &terminal,
                    const Direction &direction, const QVariantList &person,
                    PassageDecision::Outcome &out)
{
    m_date = id.date();
    const double sira = person.value(0).toDouble();
    if (std::abs(sira) <= double(std::numeric_limits<int>::max()))
        m_person.kartId = int(std::llround(sira));
    else
        m_person.kartId = QVariant(QMetaType::fromType<int>());
    m_person.bastar = person.value(11);
    m_person.bittar = person.value(12);
    m_person.credit = DbRules::isTrue(person.value(9));
    m_person.noTrigger = DbRules::isTrue(person.value(10));

    m_row.ilgiliKisiKod = DbRules::wholeNumberText(person.value(0));
    m_row.parmakIziNo = person.value(1).isNull() ? QVariant() : person.value(1).toString();
    m_row.ilgiliKisiAd = person.value(2).toString() + u' ' + person.value(3).toString();
    m_row.tel = cut(person.value(4), 30);
    m_row.grubu = person.value(5);
    m_row.sirketi = person.value(6);
    m_row.departman = person.value(7);
    m_row.bolumAdi = person.value(8);
    m_row.tur1 = cut(terminal.cihazAdi, 80);
    if (m_profile.presetUndefinedAccount)
        m_row.ogunAdi = u"Tanımsız"_s;

    const bool entry = direction.entry;
    const QTime &time = direction.time;

    m_row.tarih = m_date;
    if (entry) {
        m_row.islemTipi = PassageTexts::entry();
        m_row.evrakTuru = u"Geldi"_s;
        m_row.gidisTarihi = m_date;
        m_row.gelisSaat = time;
    } else {
        m_row.islemTipi = PassageTexts::exit();
        m_row.evrakTuru = u"Çıktı"_s;
        if (!m_profile.exitWithoutPrice) {
            m_row.fiyat = 0.0;
            m_row.gidisTarihi = m_date;
        }
        m_row.donusTarihi = m_date;
        m_row.cikisSaat = time;
        m_row.aciklama = PassageTexts::exitGranted();
    }

    // Account window: the first allowance whose dates and daily window hold the passage.
    if (!person.value(13).toString().isEmpty()) {
        m_account = person.value(13).toString();
        m_allowance = person.value(14);
        m_row.bankaAd = m_account;
    }
    // Exits are never judged: they keep the exit text and consume nothing.
    if (entry) {
        for (const PassageProfile::Rule rule : m_profile.rules) {
            bool ok = true;
            switch (rule) {
            case PassageProfile::Rule::Account:
                ok = accountRule();
                break;
            case PassageProfile::Rule::Departed:
                departedRule();
                break;
            case PassageProfile::Rule::Credit:
                ok = creditRule();
                break;
            }
            if (!ok)
                return false;
        }
    }

    QVariantList insert;
    const QVariant konu = m_row.konu.isNull() ? QVariant() : QVariant(m_row.konu.toString());
    if (!query(insert, 1,
               // The number is the largest plus 1, read inside the insert itself.
               u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD, KONU,"
               " ACIKLAMA, ILGILIKISIAD, TUR1, TEL, BANKAAD, GIDISTARIHI, DONUSTARIHI, EVRAKTURU,"
               " GELISSAAT, CIKISSAAT, OGUNADI, BOLUMADI, GRUBU, DEPARTMAN, SIRKETI, PARMAKIZINO,"
               // KONU goes as text, which the server turns into the blob: cheaper than a blob
               // written from here.
               " FIYAT) VALUES ((SELECT COALESCE(MAX(SIRAKOD), 0) + 1 FROM ISLEM), ?, ?, ?, ?,"
               " CAST(? AS VARCHAR(100)), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
               " RETURNING SIRAKOD"_s,
               {m_row.tarih,
                m_row.islemTipi,
                u"Tuvalet Giriş"_s,
                m_row.ilgiliKisiKod,
                konu,
                m_row.aciklama,
                m_row.ilgiliKisiAd,
                m_row.tur1,
                m_row.tel,
                m_row.bankaAd,
                m_row.gidisTarihi,
                m_row.donusTarihi,
                m_row.evrakTuru,
                m_row.gelisSaat,
                m_row.cikisSaat,
                m_row.ogunAdi,
                m_row.bolumAdi,
                m_row.grubu,
                m_row.departman,
                m_row.sirketi,
                m_row.parmakIziNo,
                m_row.fiyat}))
        return false;
    const qint64 sirakod = insert.value(0).toLongLong();

    const QString verdict = m_row.aciklama.toString();
    // A person marked not to be let through is recorded as allowed but gets the refusal.
    out.feedback.open = (verdict == PassageTexts::entryGranted()
                         || verdict == PassageTexts::exitGranted())
                        && !m_person.noTrigger;
    out.feedback.extra = m_profile.signalExtra;
    out.sirakod = sirakod;
    out.status = PassageDecision::Status::Recorded;
    return true;
}
} // namespace

PassageDecision::PassageDecision(const Clock &clock, BackupLine backup)
    : m_clock(clock)
    , m_backup(std::move(backup))
{
}

PassageDecision::Outcome PassageDecision::judge(UnitOfWork &uow, const Identification &id,
                                                const RegistryRow &terminal,
                                                const PassageProfile &profile) const
{
    Outcome out;
    out.backupWritten = profile.backupLineByCycle || m_backup.append(profile.backupLineRecord(id));
    if (!id.hasStorableDateTime()) {
        out.status = Status::BadRecord;
        out.message = u"tarihi veya saati okunamıyor ya da veritabanının tutabileceği aralıkta"
                      " değil; yedek dosyasındaki satırı: %1"_s.arg(BackupLine::format(id));
        return out;
    }
    int userNumber = 0;
    if (!id.userNumberValue(&userNumber)) {
        out.status = Status::UnknownPerson;
        return out;
    }
    // The person and the account window in one statement.
    const Direction direction = directionOf(id, terminal, profile);
    QList<QVariantList> person;
    if (uow.fetch(u"SELECT FIRST 1 K.SIRA, K.KARTNO, K.ADI, K.SOYADI, K.CEPTEL, K.GRUBU, K.SIRKETI,"
                  " K.DEPARTMANI, K.BOLUMU, K.KONTOR, K.TETIK, K.BASTAR, K.BITTAR, H.OGUNADI,"
                  " H.MIKTAR FROM KART K LEFT JOIN HAKEDIS H ON H.KARTID = K.SIRA"
                  " AND (CAST(? AS DATE) BETWEEN H.BASTAR AND H.BITTAR)"
                  " AND (CAST(? AS TIME) BETWEEN H.BASSAAT AND H.BITSAAT)"
                  " WHERE K.KARTNO = ?"_s,
                  {id.date(), direction.windowTime, userNumber}, 15, &person)) {
        if (person.isEmpty()) {
            out.status = Status::UnknownPerson;
            return out;
        }
        Judgement judgement(uow, m_clock, profile);
        if (judgement.run(id, terminal, direction, person.first(), out))
            return out;
    }
    out.status = Status::DatabaseError;
    out.sirakod = 0;
    out.message = u"Geçiş kaydedilemedi.\n\n"
                  "Veritabanının mesajı: %1"_s.arg(uow.errorText());
    return out;
}

PassageDecision::Outcome PassageDecision::handle(const QSqlDatabase &db, const Identification &id,
                                                 const RegistryRow &terminal,
                                                 const PassageProfile &profile) const
{
    UnitOfWork uow(db);
    if (!uow.isActive()) {
        Outcome out;
        out.message = uow.errorText();
        return out;
    }
    Outcome out = judge(uow, id, terminal, profile);
    if (out.status != Status::DatabaseError && !uow.commit()) {
        out.status = Status::DatabaseError;
        out.sirakod = 0;
        out.message = uow.errorText();
    }
    return out;
}
