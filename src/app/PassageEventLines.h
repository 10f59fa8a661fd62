#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class PassageWorker;
class QObject;

// What the passage work tells, as journal lines: the service prints them and the window writes
// them to its log, so both say the same in the same words. Faults ("<3>": a tick that failed,
// the database lost), warnings ("<4>": records set aside, a terminal not read, a link lost) and
// information ("<6>": a link back, the database back and, when `passages`, each passage as
// --poll-once prints it, read through `db`).
namespace PassageEventLines {

using Say = std::function<void(int priority, const QString &text)>;

void attach(PassageWorker &work, QObject *context, std::function<QSqlDatabase()> db, Say say,
            bool passages);

} // namespace PassageEventLines
