#include "BulkAllowance.h"

#include "TypedValues.h"
#include "UnitOfWork.h"

#include <QDate>
#include <QTime>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::optional<QDate> parseDate(const QString &text)
{
    const QDate date = TypedValues::readDate(text);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QString badDateText(const QString &label, const QString &text)
{
    return u"\"%1\" alanındaki tarih geçersiz: \"%2\".\rTarihi gün.ay.yıl biçiminde yazınız"
           " (örnek: 07.03.2024)."_s.arg(label, text.trimmed());
}

// A card number the INTEGER column can hold; anything else would fail in the server or, above
// 2^31, be wrapped silently by the driver.
std::optional<int> parseCardNo(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // 3000000000 parses as a qint64 but is above 2147483647, so it is refused here before the
    // cast.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// The daily window of `account`. False with a message when the read fails or no account has
// that name: a row without the window would never apply, yet look granted.
bool readWindow(UnitOfWork &uow, const QString &account, QVariant *start, QVariant *end,
                QString *error)
{
    QSqlQuery query = uow.prepare(
        u"SELECT FIRST 1 BASLAMA, BITIS FROM OGUNTANIM WHERE OGUNADI = ?"_s);
    query.addBindValue(account);
    QString text;
    if (!uow.exec(query))
        text = uow.errorText();
    else if (!query.next())
        text = u"\"%1\" adında bir hesap tanımı bulunamadı; hak verilmedi."_s.arg(account);
    // A failed read and an unknown account both end here, with start and end left as they were.
    if (!text.isEmpty()) {
        uow.rollback();
        if (error)
            *error = text;
        return false;
    }
    *start = query.value(0);
    *end = query.value(1);
    return true;
}

} // namespace

BulkAllowance::BulkAllowance(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QString BulkAllowance::doneText() const
{
    return u"%1 personele hak verildi.\r%2 personelde aynı hak zaten vardı; ona ikinci kez"
           " verilmedi."_s.arg(m_given)
               .arg(m_alreadyHeld);
}

QString BulkAllowance::missingInputText()
{
    return u"Lütfen tarih ve öğün alanını boş geçmeyiniz."_s;
}

bool BulkAllowance::start(const BulkAllowanceInput &input, QString *error)
{
    m_persons.clear();
    m_next = 0;
    m_given = 0;
    m_alreadyHeld = 0;
    if (!takeInput(input, error))
        return false;
    UnitOfWork uow(m_db);
    QVariant windowStart, windowEnd;
    return readWindow(uow, m_account, &windowStart, &windowEnd, error)
           && selectPersons(uow, input, error);
}

bool BulkAllowance::takeInput(const BulkAllowanceInput &input, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (input.fromDate.trimmed().isEmpty() || input.toDate.trimmed().isEmpty()
        || input.account.isEmpty())
        return fail(missingInputText());
    const std::optional<QDate> from = parseDate(input.fromDate);
    if (!from)
        return fail(badDateText(u"Tarihinden"_s, input.fromDate));
    const std::optional<QDate> to = parseDate(input.toDate);
    if (!to)
        return fail(badDateText(u"Tarihine"_s, input.toDate));
    m_firstCardNo.reset();
    m_lastCardNo.reset();
    // The range counts only with both ends filled; one end alone is not read at all.
    if (!input.firstCardNo.trimmed().isEmpty() && !input.lastCardNo.trimmed().isEmpty()) {
        const std::pair<const QString &, std::optional<int> &> cardNos[] = {
            {input.firstCardNo, m_firstCardNo},
            {input.lastCardNo, m_lastCardNo},
        };
        for (const auto &[text, number] : cardNos) {
            number = parseCardNo(text);
            if (!number)
                return fail(
                    u"\"Personel No\" alanına bir tam sayı yazınız: \"%1\" sayı değil."_s.arg(
                        text.trimmed()));
        }
    }
    if (input.amount < 0)
        return fail(u"\"Miktar\" sıfırdan küçük olamaz."_s);
    m_from = *from;
    m_to = *to;
    m_account = input.account;
    m_amount = input.amount;
    return true;
}

bool BulkAllowance::selectPersons(UnitOfWork &uow, const BulkAllowanceInput &input, QString *error)
{
    // Only fixed fragments go into the text; every value typed or picked is bound.
    QString sql = u"SELECT SIRA FROM KART WHERE SIRA IS NOT NULL"_s;
    // Binding is by position, so values must be appended in the order their question marks enter
    // the text.
    QVariantList values;
    // The range is applied when both ends are given and includes them: 100 and 200 also match
    // cards 100 and 200.
    if (m_firstCardNo && m_lastCardNo) {
        sql += u" AND KARTNO BETWEEN ? AND ?"_s;
        values << *m_firstCardNo << *m_lastCardNo;
    }
    const std::pair<const QString &, QString> filters[] = {
        {input.company, u"SIRKETI"_s},
        {input.department, u"DEPARTMANI"_s},
        {input.section, u"BOLUMU"_s},
        {input.group, u"GRUBU"_s},
    };
    for (const auto &[value, column] : filters) {
        if (!value.isEmpty()) {
            sql += u" AND %1 = ?"_s.arg(column);
            values << value;
        }
    }
    // Read whole before the first row is written: each commit would close an open cursor.
    QSqlQuery query = uow.prepare(sql);
    query.setForwardOnly(true);
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    QList<int> persons;
    while (query.next()) {
        const double sira = query.value(0).toDouble();
        // The key is read as a double and rounded, so 12.0 becomes 12. isfinite() comes first
        // because llround() has no defined result for NaN or infinity. One key outside int ends
        // the whole selection.
        if (!std::isfinite(sira) || std::llround(sira) < std::numeric_limits<int>::min()
            || std::llround(sira) > std::numeric_limits<int>::max()) {
            if (error)
                *error = u"Personel sıra numarası (%1) hak kaydına yazılamayacak kadar büyük."_s.arg(
                    query.value(0).toString());
            return false;
        }
        persons.append(int(std::llround(sira)));
    }
    // Assigned only after the last row, so a failure halfway leaves m_persons empty.
    m_persons = std::move(persons);
    return true;
}

bool BulkAllowance::writeNext(QString *error)
{
    if (isDone())
        return true;
    UnitOfWork uow(m_db);
    // The window is read again for every person, so each row carries the account as it stands
    // when that row is written.
    QVariant start, end;
    if (!readWindow(uow, m_account, &start, &end, error))
        return false;
    const QVariantList row{m_persons.at(m_next), m_from, m_to, m_account, start, end, m_amount};
    // A grant cut short and started again finds the rows it already wrote: a person who holds
    // the very same row is not given it twice, which would double the day's allowance.
    QList<QVariantList> same;
    bool held = false;
    if (uow.fetch(u"SELECT FIRST 1 1 FROM HAKEDIS WHERE KARTID = ? AND BASTAR = ? AND BITTAR = ?"
                  " AND OGUNADI = ? AND BASSAAT IS NOT DISTINCT FROM CAST(? AS TIME)"
                  " AND BITSAAT IS NOT DISTINCT FROM CAST(? AS TIME) AND MIKTAR = ?"_s,
                  row, 1, &same)) {
        held = !same.isEmpty();
        if (!held)
            (void) uow.exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, BASSAAT,"
                            " BITSAAT, MIKTAR) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                            row);
    }
    if (!uow.commit()) {
        if (error)
            *error = uow.errorText();
        return false; // the unit rolls the row back
    }
    ++(held ? m_alreadyHeld : m_given);
    ++m_next;
    return true;
}

bool BulkAllowance::writeAll(QString *error, const Progress &progress)
{
    progress.report(m_next, total());
    while (!isDone()) {
        if (!writeNext(error))
            return false;
        progress.report(m_next, total());
    }
    return true;
}
