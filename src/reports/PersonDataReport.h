#pragma once

#include "TableReport.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantHash>

#include <optional>

// "Kişisel Veri Raporu": everything the database holds about one person, for the person to see:
// the register row, the allowances, the credits, the passages, the money loads and the audit
// rows that name them. One printed line per filled field, grouped by where it is held, so the
// exports read as a plain list of fields. Nothing is written.
namespace PersonDataReport {

QString caption();

// The lines of the person whose KART.SIRA is `sira`; empty when there is no such person. Each
// line holds BOLUM (where it is held), KAYIT (the record within it, from 1), SUTUN (the column),
// ALAN (the column as printed: the screens' name and the column, "Cep Tel (CEPTEL)") and DEGER
// (the value as text). On failure nothing, and `error` says why.
std::optional<QList<QVariantHash>> rows(QSqlDatabase db, qint64 sira, QString *error);

TableReport layout(qint64 sira);

} // namespace PersonDataReport
