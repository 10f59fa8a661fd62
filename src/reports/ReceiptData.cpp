/*
 * Decides whether a saved passage calls for a receipt and, if so, reads the person's spending,
 * valid loads and name with three queries. read() asks isDue() and then personNumber() before it
 * touches the database. When either says no, it returns nothing and leaves `error` as it was, so a
 * caller tells "no receipt" from a failed read by the message.
 */
#include "ReceiptData.h"

#include "DbRules.h"
#include "PassageTexts.h"
#include "ReportFormat.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

ReceiptData::ReceiptData(QSqlDatabase db)
    : m_db(std::move(db))
{
}

// " 42 " gives 42; an empty text, "4a" or 3000000000, which overflows int, gives nothing.
std::optional<int> ReceiptData::personNumber(const QString &personCode)
{
    bool ok = false;
    const int number = personCode.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

bool ReceiptData::isDue(const QString &personCode, const QString &description,
                        const QVariant &receiptSwitch)
{
    return !personCode.trimmed().isEmpty() && description == PassageTexts::entryGranted()
           && DbRules::isTrue(receiptSwitch);
}

std::optional<ReceiptFigures> ReceiptData::read(const QString &personCode,
                                                const QString &description,
                                                const QVariant &receiptSwitch, QDate today,
                                                QString *error) const
{
    if (!isDue(personCode, description, receiptSwitch))
        return std::nullopt;
    const std::optional<int> person = personNumber(personCode);
    if (!person)
        return std::nullopt;

    auto failed = [error](const QSqlQuery &query) {
        if (error)
            *error = u"Fiş bilgileri okunamadı: %1"_s.arg(query.lastError().text());
        return std::nullopt;
    };

    ReceiptFigures figures;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);

    query.prepare(u"SELECT SUM(FIYAT) TUTAR FROM ISLEM WHERE ILGILIKISIKOD=?"_s);
    query.addBindValue(personCode);
    if (!query.exec())
        return failed(query);
    // FIYAT is single precision: 0.1 comes back as 0.100000001, so sums are kept to whole kuruş.
    if (query.next())
        figures.spent = ReportFormat::roundMoney(query.value(0).toDouble()); // null counts as 0
    // Releases the result before the same query object is prepared again.
    query.finish();

    // One row per load period; together they are what is loaded and valid today.
    query.prepare(u"SELECT SUM(FIYATI) TUTAR,TARIH,TARIH2 FROM PARAYUKLEME WHERE KARTID=? AND "
                  u"(? BETWEEN TARIH AND TARIH2) GROUP BY TARIH,TARIH2"_s);
    // PARAYUKLEME is searched by the parsed number, while ISLEM above takes the code as text.
    // BETWEEN includes both ends, so a load counts on its first and its last day.
    query.addBindValue(*person);
    query.addBindValue(today);
    if (!query.exec())
        return failed(query);
    while (query.next())
        figures.loaded += query.value(0).toDouble();
    // Rounded once after adding the periods, so that rounding differences do not pile up: periods
    // of 100 and 50 give 150.
    figures.loaded = ReportFormat::roundMoney(figures.loaded);
    query.finish();

    query.prepare(u"SELECT ADI,SOYADI FROM KART WHERE SIRA=?"_s);
    query.addBindValue(double(*person));
    if (!query.exec())
        return failed(query);
    // Without a register row the names stay empty and the figures are still returned.
    if (query.next()) {
        figures.firstName = query.value(0).toString();
        figures.lastName = query.value(1).toString();
    }
    return figures;
}
