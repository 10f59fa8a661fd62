#pragma once

#include "Progress.h"
#include "TableReport.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantHash>

#include <optional>

// "Değişiklik Kaydı Listesi": the audit trail's rows of a range of days, oldest first, each with
// its number, time, user, action, statement or row key and the rows as they were before. Nothing
// is written.
namespace AuditTrailList {

QString caption();

// A Turkish message when the range cannot be listed; empty when it can.
QString checkInput(QDate from, QDate to);

// The rows from the start of `from` to the end of `to`. Texts are ready to print: ZAMAN as a
// date and time, KONU and ONCEKI as text. `progress` hears how far through the range the read
// has come, in thousandths. On failure nothing, and `error` says why.
std::optional<QList<QVariantHash>> rows(QSqlDatabase db, QDate from, QDate to, QString *error,
                                        const Progress &progress = {});

TableReport layout(QDate from, QDate to);

} // namespace AuditTrailList
