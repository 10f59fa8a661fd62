#pragma once

#include "TableReport.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The institution `code` (or the first KOOPERATIF row when empty) as the heading of a report
// printed on `printDate`; nothing, with `error` saying why, when there is none.
std::optional<ReportHeading> institutionHeading(QSqlDatabase db, const QString &code,
                                                QDate printDate, QString *error);
