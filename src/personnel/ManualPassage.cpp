#include "ManualPassage.h"

#include "AuditTrail.h"
#include "Clock.h"
#include "DbRules.h"
#include "Dialogs.h"
#include "PassageTexts.h"
#include "UnitOfWork.h"

#include <QSqlQuery>
#include <QTime>

#include <limits>

using namespace Qt::StringLiterals;

// "Kaydet" judges with the tables and texts of the terminals' decision, with these differences
// of its own, all of them here:
//
//   | what                         | a terminal               | this screen                   |
//   |------------------------------|--------------------------|-------------------------------|
//   | OGUNADI without an account   | "Hesap Tanımsız"         | "HesapTanımsız" (kNoAccountOgunAdi) |
//   | fourth and later entries     | TUTAR3 on some slots     | TUTAR2 (kHighestPrice)        |
//   | exits                        | never judged             | judged like entries           |
//   | daily-total rule             | with the credit expiry   | without it, entries and exits |
//   | attendance words ("İzinli")  | -                        | stored unjudged               |
//   | group "Tuvalet Geçiş Hakkı"  | every person             | KONTOR persons only           |

namespace {
const auto kPassageKind = u"Tuvalet Giriş"_s;
const auto kNoAccountOgunAdi = u"HesapTanımsız"_s;
constexpr int kHighestPrice = 2; // TUTAR2 for the third entry and every later one

// Nulls that keep their type, so a bound parameter or a row value is still a date, a time or an
// int, only without a value.
const QVariant kNullDate = QVariant(QMetaType::fromType<QDate>());
const QVariant kNullTime = QVariant(QMetaType::fromType<QTime>());
const QVariant kNullInt = QVariant(QMetaType::fromType<int>());

// Empty dates and times go as null, so a read finds nothing instead of failing.
QVariant dateOrNull(const QVariant &v)
{
    return v.toDate().isValid() ? QVariant(v.toDate()) : kNullDate;
}
QVariant timeOrNull(const QVariant &v)
{
    return v.toTime().isValid() ? QVariant(v.toTime()) : kNullTime;
}
// The person of a passage as the INTEGER the allowance tables hold; null matches nobody.
QVariant kartIdOf(const QVariant &ilgiliKisiKod)
{
    // The text has to be a whole number within int's range: "12a", an empty text and "3000000000"
    // all fail toInt() and end as the typed null.
    bool ok = false;
    const int id = ilgiliKisiKod.toString().toInt(&ok);
    return ok ? QVariant(id) : kNullInt;
}
// Keeps at most `length` characters. Null passes through untouched, because toString() would turn
// it into an empty text.
QVariant cut(const QVariant &value, int length)
{
    return value.isNull() ? value : QVariant(value.toString().left(length));
}

// Prepares `sql`, binds `values` to its question marks in order and runs it, so the list must
// match the marks in number and order. `q` stands before its first row afterwards; callers need
// next(). On false the reason is in uow.errorText().
bool run(UnitOfWork &uow, QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    q = uow.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return uow.exec(q);
}

RecordScreen::Definition definition()
{
    RecordScreen::Definition d;
    d.caption = ManualPassage::caption();
    d.table = u"ISLEM"_s;
    d.keyColumn = u"SIRAKOD"_s;
    d.columns = QStringList{u"SIRAKOD"_s,       u"TARIH"_s,     u"ISLEMTIPI"_s, u"ISLEMAD"_s,
                            u"ILGILIKISIKOD"_s, u"KONU"_s,      u"ACIKLAMA"_s,  u"ILGILIKISIAD"_s,
                            u"TUR1"_s,          u"TEL"_s,       u"BANKAAD"_s,   u"GIDISTARIHI"_s,
                            u"DONUSTARIHI"_s,   u"GELISSAAT"_s, u"CIKISSAAT"_s, u"OGUNADI"_s,
                            u"BOLUMADI"_s,      u"GRUBU"_s,     u"DEPARTMAN"_s, u"SIRKETI"_s,
                            u"PARMAKIZINO"_s,   u"FIYAT"_s};
    d.keepEditsOnLeave = false;
    // The highest SIRAKOD comes first, which is why open() reaches the oldest passage with last()
    // and a save returns to the top with first().
    d.orderBy = u"SIRAKOD DESC"_s;
    d.newestFirst = true;
    // The verdict is a blob, which costs most of the list's reading; it is written with the row
    // but read only for the current one (subject()).
    d.readAs.insert(u"KONU"_s, u"CAST(NULL AS VARCHAR(100))"_s);
    d.largestKey = std::numeric_limits<int>::max();
    return d;
}
} // namespace

QString ManualPassage::caption()
{
    return u"Tuvalet Hareket Giriş İşlemi"_s;
}

QStringList ManualPassage::types()
{
    return {PassageTexts::entry(), PassageTexts::exit(), u"Giriş-Çıkış"_s, u"İzinli"_s,
            u"Raporlu"_s,          u"Gelmedi"_s,         QString()};
}

// hooks() runs while m_records is being built, before m_verdict exists. It only creates lambdas
// that capture `this`, so nothing outside those lambdas may touch m_verdict there.
ManualPassage::ManualPassage(QSqlDatabase db, Dialogs &dialogs, const Clock &clock, QString dogyer,
                             QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_dogyer(std::move(dogyer))
    , m_records(db, dialogs, definition(), hooks(), this)
{
    // The list shows only rows of this kind. newRow and choosePerson() both set ISLEMAD for that
    // reason; a passage without it would be missing from the list.
    m_records.setFilter(u"ISLEMAD = ?"_s, {kPassageKind});
    // Every save and delete leaves its audit row, written in the change's own transaction.
    m_records.setChangeRecorder([this](UnitOfWork &work, const RecordTable::Change &change) {
        using Kind = RecordTable::Change::Kind;
        // Whatever is neither an insert nor an update is audited as a delete, so a further kind
        // would need its own branch.
        const QString action = change.kind == Kind::Insert   ? AuditTrail::manualInsertAction()
                               : change.kind == Kind::Update ? AuditTrail::manualUpdateAction()
                                                             : AuditTrail::manualDeleteAction();
        // User and time are read at the moment of the change, so setSignedInUser() has to come
        // before the first save it should cover.
        return AuditTrail::record(work, {m_user, m_clock.now(), action,
                                         u"SIRAKOD = %1"_s.arg(change.key.toString()),
                                         AuditTrail::rowsText(change.before)});
    });
}

RecordScreen::Hooks ManualPassage::hooks()
{
    RecordScreen::Hooks h;
    h.newRow = [this](const QVariant &) {
        const QDate today = m_clock.today();
        return QVariantMap{{u"ISLEMAD"_s, kPassageKind}, {u"ISLEMTIPI"_s, PassageTexts::entry()},
                           {u"TARIH"_s, today},          {u"GIDISTARIHI"_s, today},
                           {u"GELISSAAT"_s, timeNow()},  {u"DONUSTARIHI"_s, kNullDate},
                           {u"CIKISSAAT"_s, kNullTime}};
    };
    // The judgement reads the tables before the write; a failed read stops the write.
    h.check = [this](const QVariantMap &passage) { return judge(passage); };
    h.beforeWrite = [this](QVariantMap &passage) {
        for (auto it = m_verdict.cbegin(); it != m_verdict.cend(); ++it)
            passage.insert(it.key(), it.value());
    };
    h.afterSave = [this](const QVariantMap &passage) {
        QString minutesInside;
        if (passage.value(u"ISLEMTIPI"_s).toString() == PassageTexts::exit()) {
            PanelPassage p;
            p.person = passage.value(u"ILGILIKISIKOD"_s).toString();
            p.day = passage.value(u"TARIH"_s).toDate();
            p.exitTime = passage.value(u"CIKISSAAT"_s).toTime();
            p.exit = p.exitTime.isValid(); // an exit without its time has no time inside
            p.entryDay = passage.value(u"DONUSTARIHI"_s).toDate();
            // Only shown: a failed read leaves the box empty, the passage is written.
            if (const auto figures = AllowancePanel::figuresFor(m_db, p))
                minutesInside = figures->minutesInside;
        }
        emit saved(minutesInside);
        m_dialogs.messageWithYes(Dialogs::Icon::Information, caption(), u"Bilgileri Kayıt Edildi"_s);
        m_records.first();
    };
    return h;
}

QTime ManualPassage::timeNow() const
{
    // Whole seconds, as the time column keeps them.
    const QTime now = m_clock.now().time();
    // Rebuilding the time drops the milliseconds: 08:15:30.750 becomes 08:15:30.
    return QTime(now.hour(), now.minute(), now.second());
}

// No current row counts as success, since there is nothing to hand over. Callers that need a row
// test current() themselves.
bool ManualPassage::takeEdits()
{
    // A move to the row itself hands over what the editors hold without leaving it.
    return m_records.current() < 0 || m_records.moveTo(m_records.current());
}

bool ManualPassage::open()
{
    if (!m_records.reload())
        return false;
    m_records.last();
    return true;
}

// Both reads finish before any column is set, so a failed read or an unknown number cannot leave
// the passage with a mixture of two persons. Edits still held by the editors are handed over
// first.
bool ManualPassage::choosePerson(qint64 sira)
{
    // The upper limit keeps int(sira) in the query from changing the number.
    if (sira <= 0 || sira > std::numeric_limits<int>::max() || !takeEdits())
        return false;
    UnitOfWork uow(m_db);
    QSqlQuery person;
    QSqlQuery terminal;
    if (!run(uow, person,
             u"SELECT FIRST 1 SIRA, CEPTEL, GRUBU, KARTNO, SIRKETI, DEPARTMANI, BOLUMU, ADI, SOYADI"
             " FROM KART WHERE SIRA = ?"_s,
             {int(sira)})
        || !run(uow, terminal, u"SELECT FIRST 1 CIHAZADI FROM BAGLANTI ORDER BY SIRA"_s, {})) {
        m_dialogs.message(Dialogs::Icon::Critical, caption(),
                          u"Kişi okunamadı.\n\nVeritabanının mesajı: "_s + uow.errorText());
        return false;
    }
    if (!person.next())
        return false;
    // The first terminal by SIRA supplies TUR1; without any terminal the column is emptied.
    const QVariant terminalName = terminal.next() ? terminal.value(0) : QVariant();
    // On an empty list the person starts a new passage.
    if (m_records.current() < 0 && !m_records.addNew())
        return false;
    const QVariant kartNo = person.value(3);
    // The positions 0 to 8 follow the SELECT list above, so a column added in its middle shifts
    // those after it. Type, dates and times are not among these values and keep what the row has.
    const QList<std::pair<QString, QVariant>> values{
        {u"ILGILIKISIKOD"_s, DbRules::wholeNumberText(person.value(0))},
        {u"TEL"_s, cut(person.value(1), 30)},
        {u"GRUBU"_s, person.value(2)},
        {u"PARMAKIZINO"_s, kartNo.isNull() ? QVariant() : QVariant(kartNo.toString())},
        {u"SIRKETI"_s, person.value(4)},
        {u"DEPARTMAN"_s, person.value(5)},
        {u"BOLUMADI"_s, person.value(6)},
        {u"TUR1"_s, cut(terminalName, 80)},
        {u"ILGILIKISIAD"_s,
         cut(person.value(7).toString() + u' ' + person.value(8).toString(), 100)},
        {u"ISLEMAD"_s, kPassageKind},
    };
    for (const auto &[column, value] : values)
        m_records.setValue(column, value);
    return true;
}

void ManualPassage::leaveType()
{
    if (m_records.current() < 0 || !takeEdits())
        return;
    const QVariant day = m_records.value(u"TARIH"_s);
    if (m_records.value(u"ISLEMTIPI"_s).toString() == PassageTexts::entry()) {
        m_records.setValue(u"ACIKLAMA"_s, PassageTexts::entryGranted());
        m_records.setValue(u"DONUSTARIHI"_s, kNullDate);
        m_records.setValue(u"CIKISSAAT"_s, kNullTime);
        m_records.setValue(u"GIDISTARIHI"_s, dateOrNull(day));
        m_records.setValue(u"GELISSAAT"_s, timeNow());
    } else {
        // Exits and the attendance words alike.
        m_records.setValue(u"ACIKLAMA"_s, PassageTexts::exitGranted());
        m_records.setValue(u"GIDISTARIHI"_s, kNullDate);
        m_records.setValue(u"GELISSAAT"_s, kNullTime);
        m_records.setValue(u"DONUSTARIHI"_s, dateOrNull(day));
        m_records.setValue(u"CIKISSAAT"_s, timeNow());
    }
}

// The judgement, the audit row and the closing message are not called here; they run through the
// hooks and the change recorder installed by the constructor.
bool ManualPassage::save()
{
    return m_records.save();
}

QString ManualPassage::judge(const QVariantMap &passage)
{
    m_verdict.clear();
    const QString type = passage.value(u"ISLEMTIPI"_s).toString();
    const bool entry = type == PassageTexts::entry();
    const bool exit = type == PassageTexts::exit();
    const QVariant person = passage.value(u"ILGILIKISIKOD"_s).toString().isEmpty()
                                ? QVariant(QMetaType::fromType<QString>())
                                : QVariant(passage.value(u"ILGILIKISIKOD"_s).toString());
    const QVariant kartId = kartIdOf(person);
    // An exit is judged at its exit date and time; an entry and the attendance words at the
    // entry ones.
    const QVariant day = dateOrNull(passage.value(exit ? u"DONUSTARIHI"_s : u"GIDISTARIHI"_s));
    const QVariant time = timeOrNull(passage.value(exit ? u"CIKISSAAT"_s : u"GELISSAAT"_s));
    const QVariant tarih = dateOrNull(passage.value(u"TARIH"_s));
    // The row itself is not one of the day's entries it is judged against: a second "Kaydet"
    // of a stored entry would otherwise count it and refuse it. A new row has no number yet.
    bool numbered = false;
    const int ownNumber = passage.value(u"SIRAKOD"_s).toInt(&numbered);
    const QVariant itself = numbered ? QVariant(ownNumber) : kNullInt;

    UnitOfWork uow(m_db);
    const auto failed = [&] {
        m_verdict.clear();
        return u"Geçiş değerlendirilemedi.\n\nVeritabanının mesajı: "_s + uow.errorText();
    };

    QSqlQuery allowance;
    if (!run(uow, allowance,
             u"SELECT FIRST 1 OGUNADI, MIKTAR FROM HAKEDIS WHERE KARTID = ?"
             " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)"
             " AND (CAST(? AS TIME) BETWEEN BASSAAT AND BITSAAT)"_s,
             {kartId, day, time}))
        return failed();
    const bool hasAllowance = allowance.next();
    const QVariant account = hasAllowance ? allowance.value(0) : QVariant();
    const QVariant miktar = hasAllowance ? allowance.value(1) : QVariant();
    if (hasAllowance)
        m_verdict.insert(u"BANKAAD"_s, account);

    if (entry || exit) {
        const auto refuse = [this](const QString &subject) {
            m_verdict.insert(u"ACIKLAMA"_s, PassageTexts::refused());
            m_verdict.insert(u"KONU"_s, subject);
        };
        if (hasAllowance) {
            QSqlQuery priced;
            if (!run(uow, priced,
                     u"SELECT (SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = ? AND TARIH = ?"
                     " AND OGUNADI = ? AND ISLEMTIPI = ? AND SIRAKOD IS DISTINCT FROM ?),"
                     " P.TUTAR, P.TUTAR1, P.TUTAR2"
                     " FROM RDB$DATABASE LEFT JOIN (SELECT FIRST 1 TUTAR, TUTAR1, TUTAR2"
                     " FROM OGUNTANIM WHERE OGUNADI = ?) P ON 1 = 1"_s,
                     {person, day, account, PassageTexts::entry(), itself, account})
                || !priced.next())
                return failed();
            const qint64 entries = priced.value(0).toLongLong();
            m_verdict.insert(u"BANKAAD"_s, account);
            m_verdict.insert(u"OGUNADI"_s, account);
            if (!miktar.isNull() && entries < miktar.toLongLong()) {
                m_verdict.insert(u"FIYAT"_s,
                                 priced.value(1 + int(std::min<qint64>(entries, kHighestPrice)))
                                     .toDouble());
                m_verdict.insert(u"KONU"_s,
                                 PassageTexts::passageAllowed()); // ACIKLAMA stays as the type left it
            } else {
                m_verdict.insert(u"FIYAT"_s, 0.0);
                refuse(PassageTexts::noAllowance());
            }
        } else {
            m_verdict.insert(u"BANKAAD"_s, PassageTexts::noAccount());
            m_verdict.insert(u"OGUNADI"_s, kNoAccountOgunAdi);
            m_verdict.insert(u"FIYAT"_s, 0.0);
            refuse(PassageTexts::noAllowance());
        }

        QSqlQuery card;
        if (!run(uow, card, u"SELECT FIRST 1 BASTAR, BITTAR, KONTOR FROM KART WHERE SIRA = ?"_s,
                 {kartId}))
            return failed();
        if (card.next()) {
            // Judged by the computer's date, whatever day the passage is for.
            const QDate bastar = card.value(0).toDate();
            const QDate bittar = card.value(1).toDate();
            if (entry && bastar.isValid() && bittar.isValid() && m_clock.today() > bittar)
                refuse(PassageTexts::departed());
            // The daily total over every account overrides the verdicts above.
            if (DbRules::isTrue(card.value(2))) {
                QSqlQuery daily;
                if (!run(uow, daily,
                         u"SELECT (SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = ?"
                         " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)),"
                         " (SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = ? AND TARIH = ?"
                         " AND ISLEMTIPI = ? AND SIRAKOD IS DISTINCT FROM ?) FROM RDB$DATABASE"_s,
                         {kartId, tarih, person, tarih, PassageTexts::entry(), itself})
                    || !daily.next())
                    return failed();
                if (daily.value(1).toLongLong() < daily.value(0).toLongLong()) {
                    m_verdict.insert(u"ACIKLAMA"_s, entry ? PassageTexts::entryGranted()
                                                          : PassageTexts::exitGranted());
                    m_verdict.insert(u"KONU"_s, PassageTexts::passageAllowed());
                } else {
                    refuse(PassageTexts::noAllowance());
                }
            }
        }
    }
    if (!uow.commit())
        return failed();
    return {};
}

std::optional<AllowanceFigures> ManualPassage::figures(QString *error) const
{
    if (m_records.current() < 0)
        return std::nullopt;
    const QVariantMap passage = m_records.values();
    PanelPassage p;
    p.person = passage.value(u"ILGILIKISIKOD"_s).toString();
    if (p.person.isEmpty())
        return std::nullopt;
    if (!m_dogyer.isEmpty() && m_dogyer != u"False"_s)
        return std::nullopt;
    bool credit = false;
    {
        UnitOfWork uow(m_db);
        QSqlQuery card;
        if (!run(uow, card, u"SELECT FIRST 1 KONTOR FROM KART WHERE SIRA = ?"_s,
                 {kartIdOf(p.person)})) {
            if (error)
                *error = uow.errorText();
            return std::nullopt;
        }
        credit = card.next() && DbRules::isTrue(card.value(0));
    }
    if (!credit)
        return AllowanceFigures{};
    p.day = passage.value(u"TARIH"_s).toDate();
    p.exitTime = passage.value(u"CIKISSAAT"_s).toTime();
    // Only an exit with its time shows the time inside.
    p.exit = passage.value(u"ISLEMTIPI"_s).toString() == PassageTexts::exit()
             && p.exitTime.isValid();
    p.entryDay = passage.value(u"DONUSTARIHI"_s).toDate();
    return AllowancePanel::figuresFor(m_db, p, error);
}

// The list carries KONU as null, so the text of a stored, unedited passage is fetched here by its
// key. A new or edited row holds the text itself. A failed read looks the same as an empty text.
QString ManualPassage::subject() const
{
    if (m_records.current() < 0)
        return {};
    if (m_records.state() == RecordScreen::State::Insert || m_records.isEdited(u"KONU"_s))
        return m_records.value(u"KONU"_s).toString();
    UnitOfWork uow(m_db);
    QSqlQuery q;
    if (!run(uow, q, u"SELECT FIRST 1 KONU FROM ISLEM WHERE SIRAKOD = ?"_s,
             {m_records.value(u"SIRAKOD"_s)})
        || !q.next())
        return {};
    return QString::fromUtf8(q.value(0).toByteArray());
}

// A person number that is not a whole number returns before any query. A missing row and a failed
// read give the same empty result as a person without a picture.
QByteArray ManualPassage::photo() const
{
    const QVariant person = kartIdOf(m_records.value(u"ILGILIKISIKOD"_s));
    if (person.isNull())
        return {};
    UnitOfWork uow(m_db);
    QSqlQuery q;
    if (!run(uow, q, u"SELECT FIRST 1 RESIM FROM KART WHERE SIRA = ?"_s, {person}) || !q.next())
        return {};
    return q.value(0).toByteArray();
}
