/*
 * Keeps two record screens in step: one holds at most one KART row, the other the HAKEDIS rows
 * whose KARTID is that person's SIRA. A move asks RegisterNavigation for a SIRA within the current
 * narrowing and hands it to show(), which leaves the old person, reads the new one and then
 * reloads the allowances. A null key in either filter matches no row, and that is how "nobody
 * current" is expressed. Commands that change values here first collect what the editors hold,
 * then set the values, then emit a signal so that the editors are filled again.
 */
#include "PersonnelRegister.h"

#include "TerminalCardWriter.h"

#include "Clock.h"
#include "DbRules.h"
#include "Dialogs.h"
#include "PersonPhoto.h"
#include "QueryRows.h"
#include "RecordScreen.h"
#include "RegisterNavigation.h"
#include "SmackBioTerminal.h"
#include "UnitOfWork.h"

#include <QBuffer>
#include <QSqlQuery>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The columns of the person screen. The code below looks up SIRA, KARTNO, ADI, SOYADI, OZELNOT5
// and RESIM by these names, so those must stay in the list.
const QStringList kPersonColumns{
    u"SIRA"_s,    u"KARTNO"_s,       u"ADI"_s,       u"SOYADI"_s,     u"OZELNOT5"_s,
    u"SIRKETI"_s, u"DEPARTMANI"_s,   u"BOLUMU"_s,    u"GRUBU"_s,      u"BASTAR"_s,
    u"BITTAR"_s,  u"ADRES"_s,        u"ILCE"_s,      u"IL"_s,         u"TEL"_s,
    u"CEPTEL"_s,  u"EMAIL"_s,        u"YAKINIAD"_s,  u"YAKINITEL"_s,  u"TETIK"_s,
    u"RESIM"_s,   u"SERI"_s,         u"KOY"_s,       u"TCKIMLIK"_s,   u"BABAAD"_s,
    u"ANAAD"_s,   u"DOGUMYER"_s,     u"DOGUMTAR"_s,  u"MEDENIHAL"_s,  u"KANGRUBU"_s,
    u"NILCE"_s,   u"NIL"_s,          u"MAHALLE"_s,   u"CILT"_s,       u"AILESIRANO"_s,
    u"NSIRANO"_s, u"VERILDIGIYER"_s, u"VERNEDENI"_s, u"VARILISTAR"_s, u"ACIKLAMA"_s,
};

// chooseAccount() fills the columns from OGUNADI to TUTAR3, while newAllowance() gives a new row
// its SIRA, KARTID and two dates.
const QStringList kAllowanceColumns{u"SIRA"_s,    u"KARTID"_s, u"BASTAR"_s, u"BITTAR"_s,
                                    u"OGUNADI"_s, u"TUTAR"_s,  u"MIKTAR"_s, u"BASSAAT"_s,
                                    u"BITSAAT"_s, u"TUTAR1"_s, u"TUTAR2"_s, u"TUTAR3"_s};

// KARTID is an INTEGER: a larger person number would be wrapped silently.
bool fitsInteger(const QVariant &number)
{
    // A double holds every 32-bit whole number exactly, so the comparison is sharp at the limit:
    // 2147483647 passes and 2147483648 does not. A null gives 0 and is refused as well.
    const double value = number.toDouble();
    return !number.isNull() && value >= 1 && value <= std::numeric_limits<qint32>::max();
}

} // namespace

PersonnelRegister::PersonnelRegister(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                                     QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_dialogs(dialogs)
    , m_clock(clock)
{
    RecordScreen::Definition person;
    person.caption = caption();
    person.table = u"KART"_s;
    person.keyColumn = u"SIRA"_s;
    person.columns = kPersonColumns;
    person.numbered = false; // persons come from the imports, never from here
    person.keepEditsOnLeave = false;
    RecordScreen::Hooks personHooks;
    // An empty string means the values may be saved; any other text is the reason for refusing
    // them. KARTNO matters beyond this screen, since the moves order the persons by it.
    personHooks.check = [](const QVariantMap &values) {
        return values.value(u"KARTNO"_s).isNull()
                   ? u"Lütfen Personel No, Adı ve Soyadı Alanını Boş Geçmeyiniz!"_s
                   : QString();
    };
    personHooks.afterSave = [this](const QVariantMap &) {
        m_dialogs.messageWithYes(Dialogs::Icon::Information, caption(),
                                 u"Personel Bilgileri Kayıt Edildi"_s);
    };
    m_persons = std::make_unique<RecordScreen>(db, dialogs, person, personHooks);
    // In SQL a comparison with NULL is never true, so until show() sets a real key this filter
    // selects nobody instead of the whole table.
    m_persons->setFilter(u"SIRA = ?"_s, {QVariant()});

    RecordScreen::Definition allowance;
    allowance.caption = caption();
    allowance.table = u"HAKEDIS"_s;
    allowance.keyColumn = u"SIRA"_s;
    allowance.columns = kAllowanceColumns;
    // Numbered, unlike a row left without one: two such rows of a person could not be told
    // apart, and saving one would overwrite the other.
    allowance.numbered = true;
    allowance.insertAtOnce = true;
    allowance.largestKey = std::numeric_limits<qint32>::max();
    RecordScreen::Hooks allowanceHooks;
    // The hook captures this object, which is sound because the screen is owned by it and
    // destroyed with it.
    allowanceHooks.newRow = [this](const QVariant &key) { return newAllowance(key); };
    m_allowances = std::make_unique<RecordScreen>(db, dialogs, allowance, allowanceHooks);
    m_allowances->setFilter(u"KARTID = ?"_s, {QVariant()});
}

// Defined here and not in the header, because there RecordScreen is only declared and unique_ptr
// needs the complete type to delete it.
PersonnelRegister::~PersonnelRegister() = default;

QString PersonnelRegister::caption()
{
    return u"Personel Kayıt Ekranı"_s;
}

void PersonnelRegister::fail(const QString &text)
{
    m_dialogs.message(Dialogs::Icon::Critical, caption(),
                      u"Kayıtlar okunamadı.\n\nVeritabanının mesajı: "_s + text);
}

// True also for a register without persons: an empty answer is not an error, so callers ask
// hasPerson() to learn whether somebody is current.
bool PersonnelRegister::open()
{
    return first();
}

bool PersonnelRegister::hasPerson() const
{
    return m_persons->current() >= 0;
}

QString PersonnelRegister::title() const
{
    if (!hasPerson())
        return {};
    return m_persons->value(u"ADI"_s).toString() + u' ' + m_persons->value(u"SOYADI"_s).toString();
}

// The common end of the moves. The order matters: leave() may refuse, and then neither filter has
// been touched. True means the read succeeded, not that a person was found, since an invalid
// `sira` leaves nobody current and still returns true.
bool PersonnelRegister::show(const QVariant &sira)
{
    // Unsaved edits of the person are dropped; an editor holding what cannot be read (a date
    // typed wrongly) keeps the person, with its message shown.
    if (!m_persons->leave())
        return false;
    m_persons->setFilter(u"SIRA = ?"_s, {sira.isValid() ? sira : QVariant()});
    if (!m_persons->reload())
        return false;
    loadAllowances();
    return true;
}

void PersonnelRegister::loadAllowances()
{
    // The key comes from the row just read, not from the one asked for, so a person who no longer
    // exists gets no allowances.
    const QVariant sira = hasPerson() ? m_persons->row(m_persons->current()).value(u"SIRA"_s)
                                      : QVariant();
    // With nobody current, or a SIRA beyond the range of KARTID, NULL is bound and the list
    // becomes empty; otherwise the previous person's allowances would stay on show.
    m_allowances->setFilter(u"KARTID = ?"_s,
                            {fitsInteger(sira) ? QVariant(sira.toLongLong()) : QVariant()});
    m_allowances->reload();
}

bool PersonnelRegister::first()
{
    QString error;
    const QVariant sira = RegisterNavigation::first(m_db, m_narrowing, &error);
    // An invalid SIRA can mean an empty result or a failed read, and only `error` tells them
    // apart. Without this test a failed read would clear the person from the screen.
    if (!error.isEmpty()) {
        fail(error);
        return false;
    }
    return show(sira);
}

bool PersonnelRegister::last()
{
    QString error;
    const QVariant sira = RegisterNavigation::last(m_db, m_narrowing, &error);
    if (!error.isEmpty()) {
        fail(error);
        return false;
    }
    return show(sira);
}

bool PersonnelRegister::next()
{
    // With nobody current there is no place to move on from, so the move starts at the first
    // person. first() is true even when it finds nobody, hence the second test.
    if (!hasPerson())
        return first() && hasPerson();
    const QVariantMap stored = m_persons->row(m_persons->current());
    QString error;
    // Persons sharing a card number are visited by SIRA before the next number. With KARTNO/SIRA
    // pairs 5/10, 5/12 and 7/3, the step from 5/10 gives SIRA 12, and the step from 5/12 finds
    // number 7 and gives SIRA 3.
    const QVariant sira = RegisterNavigation::next(m_db, m_narrowing, stored.value(u"KARTNO"_s),
                                                   stored.value(u"SIRA"_s), &error);
    if (!error.isEmpty())
        fail(error);
    // Unlike first(), an invalid answer is not passed to show(): at the end of the order the
    // current person stays and the move returns false.
    return sira.isValid() && show(sira);
}

bool PersonnelRegister::previous()
{
    if (!hasPerson())
        return last() && hasPerson();
    const QVariantMap stored = m_persons->row(m_persons->current());
    QString error;
    // The mirror of next(): from 7/3 it goes to 5/12, the highest SIRA of the nearest lower
    // number. Below the lowest number come the persons without one, again from the highest SIRA
    // down.
    const QVariant sira = RegisterNavigation::previous(m_db, m_narrowing, stored.value(u"KARTNO"_s),
                                                       stored.value(u"SIRA"_s), &error);
    if (!error.isEmpty())
        fail(error);
    return sira.isValid() && show(sira);
}

bool PersonnelRegister::setSearch(const QString &typed)
{
    // Set before the move, because first() already searches with it and the later moves read the
    // same member.
    m_narrowing = RegisterQuickSearch::condition(typed);
    return first();
}

bool PersonnelRegister::setSearch(const QString &typed, const QVariant &firstFound)
{
    m_narrowing = RegisterQuickSearch::condition(typed);
    // An invalid `firstFound` is passed on deliberately, so that a search without a match shows
    // nobody. goTo() refuses such a value and keeps the person.
    return show(firstFound);
}

bool PersonnelRegister::goTo(const QVariant &sira)
{
    return sira.isValid() && show(sira);
}

QString PersonnelRegister::howToAddPersons()
{
    return u"Bu ekranda yeni personel yazılmaz; personel programa şu yollarla eklenir:\r"
           "- \"Genel Tanımlar → Aktarım Modülü\": personel ve kart numaraları yapıştırılarak,\r"
           "- \"Aktarım Modülü → Excel 'den Personel Bilgileri Alma Modülü\": bir Excel "
           "dosyasından ya da yapıştırılarak,\r"
           "- \"Aktarım Modülü → Cihazdaki Bilgileri Programa Aktarma Modülü\": terminaldeki "
           "kullanıcılar,\r"
           "- komut satırından: velindo --import-personnel DOSYA"_s;
}

bool PersonnelRegister::save()
{
    if (!hasPerson()) {
        // Typed boxes with nobody current would otherwise vanish without a word.
        m_dialogs.message(Dialogs::Icon::Information, caption(), howToAddPersons());
        return false;
    }
    if (!m_persons->save())
        return false;
    loadAllowances();
    return true;
}

bool PersonnelRegister::remove()
{
    if (!hasPerson())
        return false;
    const QVariantMap stored = m_persons->row(m_persons->current());
    QString error;
    // Where to go afterwards is found first, while the person still stands in the order.
    QVariant then = RegisterNavigation::next(m_db, m_narrowing, stored.value(u"KARTNO"_s),
                                             stored.value(u"SIRA"_s), &error);
    // The last person in the order has no successor, so the one before is taken. If there is none
    // either, `then` stays invalid and show() leaves nobody current.
    if (!then.isValid())
        then = RegisterNavigation::previous(m_db, m_narrowing, stored.value(u"KARTNO"_s),
                                            stored.value(u"SIRA"_s), &error);
    if (!m_persons->remove())
        return false;
    // The result is not returned: the person is already deleted, and true reports that, wherever
    // the move ends.
    show(then);
    return true;
}

QVariantMap PersonnelRegister::newAllowance(const QVariant &key) const
{
    const QVariant sira = m_persons->row(m_persons->current()).value(u"SIRA"_s);
    // Read once for both dates, so a row made around midnight cannot begin and end on different
    // days.
    const QDate today = m_clock.today();
    return {{u"SIRA"_s, key},
            {u"KARTID"_s, sira.toLongLong()},
            {u"BASTAR"_s, today},
            {u"BITTAR"_s, today}};
}

bool PersonnelRegister::addAllowance()
{
    const QVariant sira = hasPerson() ? m_persons->row(m_persons->current()).value(u"SIRA"_s)
                                      : QVariant();
    // One test for two cases: with nobody current `sira` is invalid and fails it, just as a number
    // too large for KARTID does. It comes before addNew() because newAllowance() uses the current
    // person's row and converts its SIRA unchecked.
    if (!fitsInteger(sira))
        return false;
    return m_allowances->addNew();
}

bool PersonnelRegister::saveAllowance()
{
    return m_allowances->current() >= 0 && m_allowances->post();
}

bool PersonnelRegister::removeAllowance()
{
    return m_allowances->remove();
}

bool PersonnelRegister::chooseAccount(const QString &account)
{
    // What the operator has typed in the row is collected before the account's values go in, so
    // that refilling the editors after the signal does not lose it.
    if (m_allowances->current() < 0 || !m_allowances->collectEdits())
        return false;
    UnitOfWork work(m_db);
    QSqlQuery query = work.prepare(u"SELECT FIRST 1 OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2,"
                                   " TUTAR3 FROM OGUNTANIM WHERE OGUNADI = ?"_s);
    query.addBindValue(account);
    if (!work.exec(query)) {
        fail(work.errorText());
        return false;
    }
    if (!query.next())
        return false;
    // The positions follow the SELECT list, and two names differ between the tables: BASLAMA goes
    // to BASSAAT and BITIS to BITSAAT. A column added to the query in the middle would shift all
    // that follow.
    m_allowances->setValue(u"OGUNADI"_s, query.value(0));
    m_allowances->setValue(u"BASSAAT"_s, query.value(1));
    m_allowances->setValue(u"BITSAAT"_s, query.value(2));
    m_allowances->setValue(u"TUTAR"_s, query.value(3));
    m_allowances->setValue(u"TUTAR1"_s, query.value(4));
    m_allowances->setValue(u"TUTAR2"_s, query.value(5));
    m_allowances->setValue(u"TUTAR3"_s, query.value(6));
    m_allowances->setValue(u"MIKTAR"_s, 1);
    // The values are copied by now, so the cursor is released before the signal, whose receivers
    // may run at once and use the database themselves.
    query.finish();
    emit allowanceEdited();
    return true;
}

QStringList PersonnelRegister::names(DefinitionLists::List list)
{
    QString error;
    const std::optional<QStringList> names = DefinitionLists::names(m_db, list, &error);
    // No value means the read failed and is reported; an empty list is a valid answer and passes
    // without a message.
    if (!names) {
        fail(error);
        return {};
    }
    return *names;
}

QList<QVariantMap> PersonnelRegister::accounts()
{
    UnitOfWork work(m_db);
    QSqlQuery query = work.prepare(u"SELECT OGUNADI, BASLAMA, BITIS FROM OGUNTANIM"_s);
    query.setForwardOnly(true);
    if (!work.exec(query)) {
        fail(work.errorText());
        return {};
    }
    return queryRows<QVariantMap>(query);
}

QList<QVariantMap> PersonnelRegister::passages()
{
    if (!hasPerson())
        return {};
    // ILGILIKISIKOD holds the person's number as text, as the passage journal writes it.
    const QString person = DbRules::wholeNumberText(
        m_persons->row(m_persons->current()).value(u"SIRA"_s));
    UnitOfWork work(m_db);
    QSqlQuery query = work.prepare(
        u"SELECT SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIAD, TUR1, GIDISTARIHI, GELISSAAT,"
        " DONUSTARIHI, CIKISSAAT, ACIKLAMA FROM ISLEM WHERE ILGILIKISIKOD = ? ORDER BY SIRAKOD"_s);
    query.setForwardOnly(true);
    query.addBindValue(person);
    if (!work.exec(query)) {
        fail(work.errorText());
        return {};
    }
    return queryRows<QVariantMap>(query);
}

QString PersonnelRegister::noScannerText()
{
    return u"Bilgisayarınızda Tarayıcı Programı Kurulu Değil!\rTaramaİşlemi Yapılamaz."_s;
}

QString PersonnelRegister::noClipboardImageText()
{
    return u"Panoda alınabilecek formatta bir görüntü yok !..."_s;
}

void PersonnelRegister::loadPhoto(const QString &fileName)
{
    // The other boxes' contents are collected first, since personEdited() makes the editors show
    // the record's values again.
    if (!hasPerson() || !m_persons->collectEdits())
        return;
    const PersonPhoto::Loaded loaded = PersonPhoto::load(fileName);
    if (loaded.status == PersonPhoto::Loaded::Status::Failed) {
        m_dialogs.message(Dialogs::Icon::Warning, caption(), loaded.error);
        return;
    }
    // Only an ignored file type gets here without being loaded: nothing is said and the present
    // photograph stays.
    if (loaded.status != PersonPhoto::Loaded::Status::Loaded)
        return;
    m_persons->setValue(u"RESIM"_s, loaded.bitmap);
    emit personEdited();
}

void PersonnelRegister::pastePhoto(const QImage &image)
{
    // Tested before the person, so an empty clipboard is reported even when nobody is current.
    if (image.isNull()) {
        m_dialogs.message(Dialogs::Icon::Warning, caption(), noClipboardImageText());
        return;
    }
    if (!hasPerson() || !m_persons->collectEdits())
        return;
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as a Windows bitmap, the same form PersonPhoto::load() delivers, so RESIM holds one
    // format whichever way the picture came.
    image.save(&buffer, "BMP");
    m_persons->setValue(u"RESIM"_s, bitmap);
    emit personEdited();
}

void PersonnelRegister::clearPhoto()
{
    if (!hasPerson() || !m_persons->collectEdits())
        return;
    // A null that still carries the byte array type: the column has no value, as opposed to a
    // picture of zero bytes.
    m_persons->setValue(u"RESIM"_s, QVariant(QMetaType::fromType<QByteArray>()));
    emit personEdited();
}

QImage PersonnelRegister::photo() const
{
    if (!hasPerson())
        return {};
    // The format is recognised from the bytes themselves. A missing or unreadable picture gives a
    // null image, which callers can test with isNull().
    return QImage::fromData(m_persons->value(u"RESIM"_s).toByteArray());
}

void PersonnelRegister::scannerCommand()
{
    m_dialogs.message(Dialogs::Icon::Information, caption(), noScannerText());
}

void PersonnelRegister::registerCard(ZkTerminal *zk, SmackBioTerminal *smackBio)
{
    // The card is taken from the record as edited, so a number just typed counts without being
    // saved first.
    if (!hasPerson() || !m_persons->collectEdits())
        return;
    const QVariant kartNo = m_persons->value(u"KARTNO"_s);
    const QString card = m_persons->value(u"OZELNOT5"_s).toString().trimmed();
    if (kartNo.isNull() || card.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, caption(), u"Parmak/Kart No boş geçilemez"_s);
        return;
    }
    bool isNumber = false;
    // The whole text must be a number that fits 64 bits: "123" passes, while "12a" or a number too
    // long clears `isNumber`. Spaces around it were trimmed above.
    const qint64 cardNumber = card.toLongLong(&isNumber);
    if (!isNumber) {
        // Written as 0 it would give every terminal a card nobody holds, reported as done.
        m_dialogs.message(Dialogs::Icon::Warning, caption(), u"Kart No Tanım bir sayı olmalıdır."_s);
        return;
    }
    TerminalCardWriter writer(zk, smackBio);
    QString error;
    // The registry is read before writing, and a failure ends the command here, before any
    // terminal has been written to.
    if (!writer.readRegistry(m_db, &error)) {
        fail(error);
        return;
    }
    // Trimmed because ADI or SOYADI may be empty, which would leave the joining space at one end.
    const QString name = (m_persons->value(u"ADI"_s).toString() + u' '
                          + m_persons->value(u"SOYADI"_s).toString())
                             .trimmed();
    const QString missed = TerminalCardWriter::notTakenText(
        writer.write(kartNo.toInt(), cardNumber, name));
    const QString done = u"Cihaza Kart Numarası Tanımlandı"_s;
    // An empty `missed` means there is no terminal to name. Otherwise the same sentence is shown
    // as a warning with the list below it.
    if (missed.isEmpty())
        m_dialogs.message(Dialogs::Icon::Information, caption(), done);
    else
        m_dialogs.message(Dialogs::Icon::Warning, caption(), done + u"\n\n"_s + missed);
}
