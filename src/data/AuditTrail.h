#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class UnitOfWork;

// The audit trail (DEGISIKLIKKAYDI): who changed passages by hand or ran a statement on the SQL
// screen, when, what, and the rows as they were before. Always on. An entry is written inside
// the unit of work of the change it records, so a rollback takes both and a commit keeps both.
namespace AuditTrail {

struct Entry
{
    QString user;    // the signed-in program user
    QDateTime when;  // from the program's clock
    QString action;  // the command: "Satır Sil", "SQL Çalıştır", ...
    QString subject; // the statement as typed, or the changed row's key
    QString before;  // the rows before the change, as rowsText() gives them; empty for none
};

// The actions recorded.
QString deleteRowAction();    // "Satır Sil" on the main window's passage grid
QString manualInsertAction(); // "Kaydet" of a new manual passage
QString manualUpdateAction(); // "Kaydet" of a stored manual passage
QString manualDeleteAction(); // "Sil" of a manual passage
QString sqlAction();          // "SQL Çalıştır"
QString upgradeAction();      // "Yeni SQL ler"

// Writes `entry` inside `work`, with the secrets of its subject masked (AuditSecrets); false (and
// `work` has failed) when it could not be written.
[[nodiscard]] bool record(UnitOfWork &work, const Entry &entry);

// The rows of `table` meeting `where` (program-made SQL, `?` for each of `values`), read inside
// `work` so they are the rows the change that follows sees, with the table's secret columns
// masked. Empty optional when the read failed.
std::optional<QList<QVariantMap>> readRows(UnitOfWork &work, const QString &table,
                                           const QString &where, const QVariantList &values);

// `rows` as a JSON array of objects by column, dates and times as ISO text, binary columns as
// base64; empty for no rows.
QString rowsText(const QList<QVariantMap> &rows);

} // namespace AuditTrail
