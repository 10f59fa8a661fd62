#pragma once

#include <QString>
#include <QStringList>

// The secrets the audit trail never keeps: program users' passwords (PERSONEL.PAROLA), the SMS
// account's (SMSCONNECT.SIFRE) and the e-mail password (KOOPERATIF.FAX). A statement or a row
// read for the trail shows `***` in their place.
namespace AuditSecrets {

// What stands in for a secret.
QString mask();

// The columns of `table` that hold a secret; none for most tables.
QStringList columnsOf(const QString &table);

// `sql` with every value it gives a secret column replaced by '***': the right side of
// `column = …` (UPDATE … SET, a WHERE, a block's assignment) and the value at a secret column's
// place in INSERT / UPDATE OR INSERT … (columns) VALUES (…). Where a secret column or table is
// met in a form not read that way (an INSERT without a column list, INSERT … SELECT, a secret
// column named elsewhere), every literal of the statement is replaced: losing a name in the
// trail is better than keeping a password. A statement naming no secret comes back unchanged.
QString maskStatement(const QString &sql);

} // namespace AuditSecrets
