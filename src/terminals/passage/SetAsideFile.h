#pragma once

#include "Identification.h"
#include "RefusedRecord.h"

#include <QList>
#include <QSet>
#include <QString>

class Clock;

// The file of records set aside: records a terminal sent that can never be stored as passages
// (not readable as a record, a user number that is no number, a date the database cannot hold).
// Each is written whole, one line per record, with its terminal, the time it was set aside and
// the reason, so that the other records go on and nothing is lost. Only its owner may read it.
//
// A record already in the file (same terminal, same text) is not written again: a record set
// aside before its terminal was cleared comes back at the next read when the clearing failed.
class SetAsideFile
{
public:
    struct Entry
    {
        TerminalFamily family = TerminalFamily::ZkTeco;
        int slot = 0;
        QString record; // the record as it came
        QString reason; // Turkish
    };

    SetAsideFile(QString path, const Clock &clock);

    static Entry entryOf(const Identification &id, const QString &reason);
    static QList<Entry> entriesOf(TerminalFamily family, int slot,
                                  const QList<RefusedRecord> &refused);

    // Writes the entries not yet in the file. True when all of them are in the file afterwards;
    // `message` then tells, in one line, of those newly set aside (empty when none was new), or
    // else why the file cannot be written.
    bool put(const QList<Entry> &entries, QString *message);
    QString path() const { return m_path; }

private:
    bool load();
    static QString keyOf(const Entry &entry);

    QString m_path;
    const Clock &m_clock;
    bool m_loaded = false;
    QSet<QString> m_written;
};
