#include "PersonImport.h"

#include "ImportValues.h"
#include "SmackBioTerminal.h"
#include "UnitOfWork.h"

#include <QSqlRecord>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct BoxColumn
{
    ImportBox box;
    QString column;
    int length; // the column's size in characters; 0 for a number or a date
};

// Where each box is stored, and how long a text may be.
const QList<BoxColumn> &columnsOf(ImportKind kind)
{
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
    const double largest = query.value(0).isNull() ? 0 : query.value(0).toDouble();
    return std::isfinite(largest) ? qint64(std::floor(largest)) + 1 : 0;
}

} // namespace

QString ImportStop::text(qsizetype firstLine, const QString &placeWord) const
{
    if (box.isEmpty())
        return u"%1. satır kaydedilemedi: %2"_s.arg(line + firstLine).arg(reason);
    return u"%1. satır, \"%2\" %3: %4"_s.arg(line + firstLine).arg(box, placeWord, reason);
}

PersonImport::PersonImport(QSqlDatabase db, ImportKind kind, QString institution, QDate today,
                           std::unique_ptr<SmackBioTerminal> terminal)
    : m_db(std::move(db))
    , m_kind(kind)
    , m_institution(std::move(institution))
    , m_today(today)
    , m_terminal(std::move(terminal))
{
}

PersonImport::~PersonImport() = default;

QString PersonImport::completedText()
{
    return u"Veri Aktarım Tamamlandı"_s;
}

bool PersonImport::start(const ImportColumns &columns, QString *error)
{
    m_columns = columns;
    m_total = columns.value(ImportBox::FirstName).size();
    m_next = 0;
    m_created.clear();
    m_terminals.clear();
    UnitOfWork uow(m_db);
    QSqlQuery query = uow.prepare(u"SELECT SIRA, IPADRES, IPPORT FROM BAGLANTI ORDER BY SIRA"_s);
    query.setForwardOnly(true);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    while (query.next()) {
        m_terminals.append({{u"SIRA"_s, query.value(0)},
                            {u"IPADRES"_s, query.value(1)},
                            {u"IPPORT"_s, query.value(2)}});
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
        if (c.box == ImportBox::CardSerial && !text.trimmed().isEmpty()) {
            const std::optional<qint64> number = ImportValues::cardNumber(text);
            if (!number)
                return fail(c.box, u"\"%1\" bir tam sayı değil."_s.arg(text));
            *card = *number;
        }
        row->insert(c.column, value);
    }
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
    UnitOfWork uow(m_db);
    const qint64 sira = nextNumber(uow, u"KART"_s);
    if (sira <= 0 || sira > std::numeric_limits<int>::max())
        return fail(uow.hasFailed() ? uow.errorText() : u"Yeni personel numarası verilemiyor."_s);
    row.insert(u"SIRA"_s, double(sira));
    row.insert(u"ISLEM"_s, u"NORMAL"_s);
    row.insert(u"KOOPID"_s, textOrNull(m_institution));
    if (m_kind == ImportKind::Spreadsheet) {
        row.insert(u"UYENO"_s, QString::number(sira));
    } else {
        // The terminals know the person by this number, so it is the person's own number.
        row.insert(u"KARTNO"_s, int(sira));
        row.insert(u"BASTAR"_s, m_today.addDays(-360));
        row.insert(u"BITTAR"_s, m_today.addDays(720));
        const QString department = row.value(u"DEPARTMANI"_s).toString();
        QSqlQuery users = uow.prepare(u"SELECT COUNT(*) FROM KART WHERE DEPARTMANI = ?"_s);
        users.addBindValue(department);
        if (!department.isEmpty() && uow.exec(users) && users.next()
            && users.value(0).toInt() == 0) {
            const qint64 departmentNumber = nextNumber(uow, u"DEPARTMANTANIM"_s);
            if (!uow.exec(u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (?, ?)"_s,
                          {departmentNumber, department}))
                return fail(uow.errorText());
        }
    }
    QStringList names;
    QVariantList values;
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

void PersonImport::writeCard(int enrolNumber, qint64 card)
{
    if (!m_terminal)
        return;
    // Every terminal is tried and none is reported: one that cannot be reached costs only its
    // connect timeout.
    for (const QVariantMap &t : std::as_const(m_terminals)) {
        const int number = t.value(u"SIRA"_s).toInt();
        if (m_terminal->OpenTcpLink(number, t.value(u"IPADRES"_s).toString(),
                                    t.value(u"IPPORT"_s).toString().trimmed().toInt(), 0)) {
            int reference = 0;
            m_terminal->PutCardNumber(number, enrolNumber, 11, 0, reference, card);
            m_terminal->CloseLink(number);
        }
    }
}

bool PersonImport::importNext(ImportStop *stop)
{
    if (isDone())
        return true;
    QVariantMap row;
    std::optional<qint64> card;
    if (!readLine(m_next, &row, &card, stop) || !save(row, stop))
        return false;
    // The card goes out only once its person is committed: a terminal never holds a card for
    // a person the register lacks.
    if (card)
        writeCard(row.value(u"KARTNO"_s).toInt(), *card);
    m_created.append({qint64(row.value(u"SIRA"_s).toDouble()), row.value(u"ADI"_s).toString(),
                      row.value(u"SOYADI"_s).toString()});
    ++m_next;
    return true;
}
