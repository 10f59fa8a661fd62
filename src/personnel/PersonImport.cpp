/*
 * Brings the lines of the import boxes into the table KART and their cards to the terminals.
 * start() has to run first: it stores the boxes, clears the results of an earlier run and loads
 * the card holders. importNext() then takes the line at m_next through readLine(),
 * findAlreadyThere(), save() and writeCard(), and moves m_next on once the line is saved or found
 * in the register. After a stop m_next therefore still points at the failed line. A terminal that
 * misses a card does not stop the import; it is counted for the closing text.
 */
#include "PersonImport.h"

#include "ImportValues.h"
#include "SmackBioTerminal.h"
#include "TerminalCardWriter.h"
#include "UnitOfWork.h"
#include "ZkTerminal.h"

#include <QSqlRecord>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The name a terminal shows for the person of an import line.
QString personName(const QVariantMap &row)
{
    // Trimming removes the joining blank when one of the two names is empty.
    return (row.value(u"ADI"_s).toString() + u' ' + row.value(u"SOYADI"_s).toString()).trimmed();
}

// One entry gives readLine() its length limit and save() its column name. The length 0 is not
// compared with a text, because readLine() picks out KARTNO, BASTAR and BITTAR by name first.
struct BoxColumn
{
    ImportBox box;
    QString column;
    int length; // the column's size in characters; 0 for a number or a date
};

// Where each box is stored, and how long a text may be.
const QList<BoxColumn> &columnsOf(ImportKind kind)
{
    // This kind has no boxes for KARTNO, BASTAR and BITTAR; save() fills those columns itself.
    static const QList<BoxColumn> cards{
        {ImportBox::RegistrationNo, u"OZELNOT6"_s, 60},
        {ImportBox::Department, u"DEPARTMANI"_s, 40},
        {ImportBox::CardSerial, u"OZELNOT5"_s, 60},
        {ImportBox::FirstName, u"ADI"_s, 40},
        {ImportBox::LastName, u"SOYADI"_s, 40},
    };
    static const QList<BoxColumn> spreadsheet{
        {ImportBox::CardNo, u"KARTNO"_s, 0},          {ImportBox::FirstName, u"ADI"_s, 40},
        {ImportBox::LastName, u"SOYADI"_s, 40},       {ImportBox::Company, u"SIRKETI"_s, 40},
        {ImportBox::Department, u"DEPARTMANI"_s, 40}, {ImportBox::Section, u"BOLUMU"_s, 40},
        {ImportBox::IdentityNo, u"TCKIMLIK"_s, 11},   {ImportBox::Group, u"GRUBU"_s, 40},
        {ImportBox::MobilePhone, u"CEPTEL"_s, 40},    {ImportBox::Email, u"EMAIL"_s, 40},
        {ImportBox::StartDate, u"BASTAR"_s, 0},       {ImportBox::EndDate, u"BITTAR"_s, 0},
        {ImportBox::CardSerial, u"OZELNOT5"_s, 60},
    };
    return kind == ImportKind::PersonnelAndCards ? cards : spreadsheet;
}

// An empty text becomes a null of string type, so the column is stored as NULL and not as an empty
// string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// The largest number of `table`'s SIRA plus 1, 1 for an empty table; 0 when the read failed.
qint64 nextNumber(UnitOfWork &uow, const QString &table)
{
    QSqlQuery query = uow.prepare(u"SELECT MAX(SIRA) FROM %1"_s.arg(table));
    if (!uow.exec(query) || !query.next())
        return 0;
    // MAX over an empty table still returns one row, holding NULL, which counts as 0 and gives 1.
    // The value is read as a double and rounded down: 41 and 41.5 both give 42.
    const double largest = query.value(0).isNull() ? 0 : query.value(0).toDouble();
    return std::isfinite(largest) ? qint64(std::floor(largest)) + 1 : 0;
}

// A person of the register that a line's user number or card already belongs to.
struct Holder
{
    qint64 sira = 0;
    QVariant kartNo;
    QString name;
    QString card;          // OZELNOT5 as stored
    bool sameName = false; // the line's names are the person's, as the database compares them
};

// The person whose `column` is `value`, if any; false when the read failed.
bool findHolder(UnitOfWork &uow, const QString &column, const QVariant &value,
                const QVariantMap &line, std::optional<Holder> *holder)
{
    // Cleared first, so a true result with `holder` still empty means that nobody matches.
    holder->reset();
    QList<QVariantList> rows;
    // The database compares the names under its own rules, with NULL and the empty string taken as
    // equal. The values are bound in the order of the question marks: first name, last name,
    // searched value. `column` becomes part of the statement itself, so it must be a fixed column
    // name and not text from a line.
    if (!uow.fetch(u"SELECT FIRST 1 SIRA, KARTNO, ADI, SOYADI, OZELNOT5, IIF(COALESCE(ADI, '')"
                   " = COALESCE(CAST(? AS VARCHAR(40)), '') AND COALESCE(SOYADI, '')"
                   " = COALESCE(CAST(? AS VARCHAR(40)), ''), 1, 0) FROM KART WHERE %1 = ?"_s.arg(
                       column),
                   {line.value(u"ADI"_s).toString(), line.value(u"SOYADI"_s).toString(), value}, 6,
                   &rows))
        return false;
    if (!rows.isEmpty()) {
        const QVariantList &r = rows.constFirst();
        *holder = Holder{qint64(r.at(0).toDouble()), r.at(1),
                         (r.at(2).toString() + u' ' + r.at(3).toString()).trimmed(),
                         r.at(4).toString(), r.at(5).toInt() == 1};
    }
    return true;
}

QString personText(const Holder &h)
{
    return u"\"%1\" (Sıra %2)"_s.arg(h.name).arg(h.sira);
}

} // namespace

QString ImportStop::text(qsizetype firstLine, const QString &placeWord) const
{
    if (box.isEmpty())
        return u"%1. satır kaydedilemedi: %2"_s.arg(line + firstLine).arg(reason);
    // The three texts go in with one arg() call, so a "%1" inside a reason is not mistaken for a
    // place to fill.
    return u"%1. satır, \"%2\" %3: %4"_s.arg(line + firstLine).arg(box, placeWord, reason);
}

// m_cards receives plain pointers to the two controls, so it has to be declared after them: it is
// then built once they are set and destroyed before they are. The pointers come from the members
// because the parameters have already been moved from.
PersonImport::PersonImport(QSqlDatabase db, ImportKind kind, QString institution, QDate today,
                           std::unique_ptr<SmackBioTerminal> terminal,
                           std::unique_ptr<ZkTerminal> zk)
    : m_db(std::move(db))
    , m_kind(kind)
    , m_institution(std::move(institution))
    , m_today(today)
    , m_terminal(std::move(terminal))
    , m_zk(std::move(zk))
    , m_cards(std::make_unique<TerminalCardWriter>(m_zk.get(), m_terminal.get()))
{
}

// Defined here, where the classes behind the unique_ptr members are complete; the header merely
// declares some of them.
PersonImport::~PersonImport() = default;

QString PersonImport::completedText()
{
    return u"Veri Aktarım Tamamlandı"_s;
}

QString PersonImport::doneText() const
{
    // A finished line goes into exactly one of the two lists, so both figures together give the
    // lines done.
    const QString counts = u"%1\r%2 personel kaydedildi; %3 satırın personeli zaten kayıtlıydı,"
                           " ikinci kez kaydedilmedi."_s.arg(completedText())
                               .arg(m_created.size())
                               .arg(m_alreadyThere.size());
    const QString missed = missedCardsText();
    return missed.isEmpty() ? counts : counts + u"\n\n"_s + missed;
}

QString PersonImport::missedCardsText() const
{
    return TerminalCardWriter::notTakenText(m_notTaken, m_notTakenCount);
}

bool PersonImport::start(const ImportColumns &columns, QString *error)
{
    m_columns = columns;
    // The first name box decides how many persons there are. readLine() then requires a line for
    // each of them from every other box that is not empty.
    m_total = columns.value(ImportBox::FirstName).size();
    m_next = 0;
    m_created.clear();
    m_alreadyThere.clear();
    m_notTaken.clear();
    m_notTakenCount.clear();
    if (!m_cards->readRegistry(m_db, error))
        return false;
    UnitOfWork uow(m_db);
    if (!readCards(uow)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    return true;
}
// Maps card numbers to the SIRA of their holders. importNext() adds the cards it saves, so one
// reading per start() is enough.
bool PersonImport::readCards(UnitOfWork &uow)
{
    // Cards are stored as typed ("1 234"), so they are found by their number, read once here.
    m_cardHolders.clear();
    QSqlQuery query = uow.prepare(u"SELECT SIRA, OZELNOT5 FROM KART WHERE OZELNOT5 IS NOT NULL"_s);
    query.setForwardOnly(true);
    if (!uow.exec(query))
        return false;
    while (query.next()) {
        // A stored serial that is not a number is left out. When two persons hold the same number,
        // the one read later stays in the map.
        if (const std::optional<qint64> card = ImportValues::cardNumber(query.value(1).toString()))
            m_cardHolders.insert(*card, qint64(query.value(0).toDouble()));
    }
    return true;
}

// Two persons on one user number or one card cannot be told apart by a terminal: every passage
// of one would be charged to the other. A line whose person the register already holds (the
// same names under that number or card) is already there, as after an import cut short.
bool PersonImport::findAlreadyThere(const QVariantMap &row, std::optional<qint64> card,
                                    std::optional<int> *alreadyThere, ImportStop *stop)
{
    // There are three outcomes: false stops the import, true with a value means the person is
    // already registered, and true without one means the line is new.
    alreadyThere->reset();
    // Without a box the caption stays empty, which is how a database error is told from a refused
    // value.
    const auto fail = [&](std::optional<ImportBox> box, const QString &reason) {
        if (stop)
            *stop = {m_next, box ? ImportBoxes::caption(m_kind, *box) : QString(), reason};
        return false;
    };
    UnitOfWork uow(m_db);
    std::optional<Holder> numberHolder;
    const QVariant number = row.value(u"KARTNO"_s);
    // Only the spreadsheet kind brings a user number of its own; in the other kind save() assigns
    // it later and checks it there.
    if (m_kind == ImportKind::Spreadsheet && !number.isNull()
        && !findHolder(uow, u"KARTNO"_s, number, row, &numberHolder))
        return fail({}, uow.errorText());
    if (numberHolder) {
        if (!numberHolder->sameName)
            return fail(ImportBox::CardNo, u"%1 numarası başka bir personelde kayıtlı: %2."_s
                                               .arg(number.toString(), personText(*numberHolder)));
        const std::optional<qint64> held = ImportValues::cardNumber(numberHolder->card);
        // With a card on the line, the stored serial must give the same number. Without one, the
        // stored serial must be blank. A stored serial that is not a number therefore differs from
        // any card on the line.
        if (card ? held != card : !numberHolder->card.trimmed().isEmpty())
            return fail(ImportBox::CardSerial,
                        u"%1 numarası bu adla zaten kayıtlı: %2, kayıtlı kartı \"%3\"; kartı"
                        " personel kaydından değiştiriniz."_s.arg(number.toString(),
                                                                  personText(*numberHolder),
                                                                  numberHolder->card));
        *alreadyThere = number.toInt();
        return true;
    }
    std::optional<Holder> cardHolder;
    // The map gives just the SIRA, so the person is read again for the name comparison. If that
    // person is gone by now, `cardHolder` stays empty and the line counts as new.
    if (card && m_cardHolders.contains(*card)
        && !findHolder(uow, u"SIRA"_s, double(m_cardHolders.value(*card)), row, &cardHolder))
        return fail({}, uow.errorText());
    if (cardHolder) {
        // A spreadsheet line gets here after its user number was found with nobody, so a holder of
        // the card has another number or none, which is a conflict even under the same names. In
        // the other kind the same names mean the line is already there. A holder without KARTNO is
        // reported as 0, and importNext() then writes no card.
        if (m_kind == ImportKind::Spreadsheet || !cardHolder->sameName)
            return fail(ImportBox::CardSerial,
                        u"%1 kartı başka bir personelde kayıtlı: %2."_s.arg(QString::number(*card),
                                                                            personText(
                                                                                *cardHolder)));
        *alreadyThere = cardHolder->kartNo.isNull() ? 0 : cardHolder->kartNo.toInt();
    }
    return true;
}

bool PersonImport::readLine(qsizetype line, QVariantMap *row, std::optional<qint64> *card,
                            ImportStop *stop) const
{
    const auto fail = [&](ImportBox box, const QString &reason) {
        if (stop)
            *stop = {line, ImportBoxes::caption(m_kind, box), reason};
        return false;
    };
    card->reset();
    for (const BoxColumn &c : columnsOf(m_kind)) {
        const QStringList lines = m_columns.value(c.box);
        // A box left without any text is empty on every line; one that has lines must have
        // a line for every person.
        if (!lines.isEmpty() && line >= lines.size())
            return fail(c.box,
                        u"bu kutuda %1. satır yok; kutuların satır sayıları aynı olmalıdır."_s.arg(
                            line + 1));
        const QString text = lines.value(line);
        QVariant value;
        QString reason;
        // The converters report a refusal through `reason`, so a reason that is not empty is the
        // sign of failure for all the branches. A text of exactly the column's length passes: 40
        // characters fit into ADI, 41 do not.
        if (c.column == u"KARTNO"_s)
            value = ImportValues::userNumber(text, &reason);
        else if (c.column == u"BASTAR"_s || c.column == u"BITTAR"_s)
            value = ImportValues::date(text, &reason);
        else if (text.size() > c.length)
            reason = u"en çok %1 karakter olabilir."_s.arg(c.length);
        else
            value = textOrNull(text);
        if (!reason.isEmpty())
            return fail(c.box, reason);
        // The column keeps the serial as typed, while its number goes out through `card` for the
        // comparison and the terminals.
        if (c.box == ImportBox::CardSerial && !text.trimmed().isEmpty()) {
            const std::optional<qint64> number = ImportValues::cardNumber(text);
            if (!number)
                return fail(c.box, u"\"%1\" bir tam sayı değil."_s.arg(text));
            *card = *number;
        }
        row->insert(c.column, value);
    }
    // A terminal knows the card's owner by KARTNO. The personnel and card kind passes here without
    // one because save() assigns it.
    if (*card && m_kind == ImportKind::Spreadsheet && row->value(u"KARTNO"_s).isNull())
        return fail(ImportBox::CardNo, u"kartı cihazlara yazmak için bu numara gerekir."_s);
    return true;
}

bool PersonImport::save(QVariantMap &row, ImportStop *stop)
{
    const auto fail = [&](const QString &reason) {
        if (stop)
            *stop = {m_next, QString(), reason};
        return false;
    };
    // The new department and the person share this unit of work, so the one commit() at the end
    // covers both.
    UnitOfWork uow(m_db);
    const qint64 sira = nextNumber(uow, u"KART"_s);
    // The upper limit is that of int, because the number is also used as KARTNO and passed to the
    // terminals as one.
    if (sira <= 0 || sira > std::numeric_limits<int>::max())
        return fail(uow.hasFailed() ? uow.errorText() : u"Yeni personel numarası verilemiyor."_s);
    // Written into the caller's row, from which importNext() reads the new number back after the
    // save.
    row.insert(u"SIRA"_s, double(sira));
    row.insert(u"ISLEM"_s, u"NORMAL"_s);
    row.insert(u"KOOPID"_s, textOrNull(m_institution));
    if (m_kind == ImportKind::Spreadsheet) {
        row.insert(u"UYENO"_s, QString::number(sira));
    } else {
        // The terminals know the person by this number, so it is the person's own number; a
        // person registered otherwise (by the spreadsheet import) may already hold it.
        std::optional<Holder> holder;
        if (!findHolder(uow, u"KARTNO"_s, int(sira), row, &holder))
            return fail(uow.errorText());
        if (holder)
            return fail(u"yeni personelin numarası %1 olurdu, ama bu numara %2 personelinin"
                        " terminal numarası; iki kişi bir numarayı paylaşırsa terminal onları"
                        " ayıramaz."_s.arg(sira)
                            .arg(personText(*holder)));
        row.insert(u"KARTNO"_s, int(sira));
        row.insert(u"BASTAR"_s, m_today.addDays(-360));
        row.insert(u"BITTAR"_s, m_today.addDays(720));
        const QString department = row.value(u"DEPARTMANI"_s).toString();
        QSqlQuery users = uow.prepare(u"SELECT COUNT(*) FROM KART WHERE DEPARTMANI = ?"_s);
        users.addBindValue(department);
        // Must be asked before the person is inserted, otherwise the new row would itself count as
        // a user of the department. An empty department name adds nothing.
        if (!department.isEmpty() && uow.exec(users) && users.next()
            && users.value(0).toInt() == 0) {
            const qint64 departmentNumber = nextNumber(uow, u"DEPARTMANTANIM"_s);
            // The department gets a number from its own table, taken in the same way as the
            // person's.
            if (!uow.exec(u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (?, ?)"_s,
                          {departmentNumber, department}))
                return fail(uow.errorText());
        }
    }
    QStringList names;
    QVariantList values;
    // Names and values are filled in one pass, so the question marks match their columns. ADI and
    // SOYADI alone would give "(ADI, SOYADI) VALUES (?, ?)". The names are fixed in this code;
    // what the operator typed is bound as values.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << it.key();
        values << it.value();
    }
    const QString sql = u"INSERT INTO KART (%1) VALUES (%2)"_s
                            .arg(names.join(u", "_s),
                                 QStringList(names.size(), u"?"_s).join(u", "_s));
    if (!uow.exec(sql, values) || !uow.commit())
        return fail(uow.errorText());
    return true;
}

void PersonImport::writeCard(int enrolNumber, qint64 card, const QString &name)
{
    if (!m_terminal && !m_zk)
        return;
    // write() returns the terminals that did not take the card. They are merged by name: one that
    // misses two cards has a single entry in m_notTaken and a 2 at the same index of
    // m_notTakenCount, so the two lists must grow together.
    for (const QString &terminal : m_cards->write(enrolNumber, card, name)) {
        const qsizetype at = m_notTaken.indexOf(terminal);
        if (at < 0) {
            m_notTaken << terminal;
            m_notTakenCount << 1;
        } else {
            ++m_notTakenCount[at];
        }
    }
}

bool PersonImport::importNext(ImportStop *stop)
{
    // Calling again after the last line does no harm: it reports success and changes nothing.
    if (isDone())
        return true;
    QVariantMap row;
    std::optional<qint64> card;
    std::optional<int> alreadyThere;
    // The order matters, as the search for a holder uses the values and the card number that
    // readLine() has just checked. Nothing has been written to the database or a terminal when
    // either of them fails.
    if (!readLine(m_next, &row, &card, stop) || !findAlreadyThere(row, card, &alreadyThere, stop))
        return false;
    if (alreadyThere) {
        // The cut may have come between the person's commit and the card's writing.
        if (card && *alreadyThere > 0)
            writeCard(*alreadyThere, *card, personName(row));
        // Stores the index of this line and then moves on to the next.
        m_alreadyThere.append(m_next++);
        return true;
    }
    if (!save(row, stop))
        return false;
    const qint64 sira = qint64(row.value(u"SIRA"_s).toDouble());
    // The card goes out only once its person is committed: a terminal never holds a card for
    // a person the register lacks.
    if (card) {
        // Makes a later line with the same card find this person, as the map was read before the
        // import began.
        m_cardHolders.insert(*card, sira);
        // KARTNO is set by now in both kinds: save() assigned it, or readLine() refused a card
        // without it.
        writeCard(row.value(u"KARTNO"_s).toInt(), *card, personName(row));
    }
    m_created.append({sira, row.value(u"ADI"_s).toString(), row.value(u"SOYADI"_s).toString()});
    ++m_next;
    return true;
}

bool PersonImport::importAll(ImportStop *stop, const Progress &progress)
{
    // Reported once before the first line, so the total is known before any line is imported.
    progress.report(m_next, m_total);
    while (!isDone()) {
        // m_next stays on the failed line, so a further call without start() tries that same line
        // again.
        if (!importNext(stop))
            return false;
        progress.report(m_next, m_total);
    }
    return true;
}
