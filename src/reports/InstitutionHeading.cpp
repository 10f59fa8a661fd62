/*
 * Reads an institution's title and logo from KOOPERATIF into a report heading. A failed query and
 * a missing row both return nothing, each with its own message.
 */
#include "InstitutionHeading.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

std::optional<ReportHeading> institutionHeading(QSqlDatabase db, const QString &code,
                                                QDate printDate, QString *error)
{
    QSqlQuery query(db);
    // Only the second statement has a placeholder, so the binding below must follow the same
    // condition.
    query.prepare(code.isEmpty()
                      ? u"SELECT FIRST 1 UNVANI, LOGO FROM KOOPERATIF ORDER BY BLGLKODU"_s
                      : u"SELECT UNVANI, LOGO FROM KOOPERATIF WHERE BLGLKODU = ?"_s);
    // The code is compared as a number: "007" finds the same row as "7".
    if (!code.isEmpty())
        query.addBindValue(code.toDouble());
    if (!query.exec()) {
        if (error)
            *error = u"Kurum bilgisi okunamadı: %1"_s.arg(query.lastError().text());
        return std::nullopt;
    }
    if (!query.next()) {
        if (error)
            *error = code.isEmpty() ? u"Tanımlı kurum yok."_s
                                    : u"%1 kodlu kurum bulunamadı."_s.arg(code);
        return std::nullopt;
    }
    // The logo is kept as base64 text of the picture file.
    const QByteArray logo = QByteArray::fromBase64(query.value(1).toByteArray());
    // A null or empty logo is passed on as an invalid QVariant instead of empty bytes.
    return ReportHeading{query.value(0).toString(), logo.isEmpty() ? QVariant() : QVariant(logo),
                         printDate};
}
