#pragma once

#include "Identification.h"

#include <QList>
#include <QString>

// Records a terminal hands over only once (the SmackBio log), kept from the moment they are
// fetched until the journal holds them: in memory and in a small file under the data folder, so
// that neither a database that is down nor a killed program loses one.
//
// Before the records are journaled, the first journal number they are about to take is noted in
// the file. A program killed after that commit finds the number with the same first record in
// the journal and knows they are there, so they are never journaled twice.
class DeliveredSpool
{
public:
    // Loads what an earlier run left in `path`.
    explicit DeliveredSpool(QString path);

    // Keeps one fetched record; written to the file at once. A file that cannot be written
    // leaves the record in memory only (fileWritable() then says so).
    void append(const Identification &id);
    // Notes the journal number the records are about to take.
    void noteFirstNumber(qint64 number);
    // Forgets everything once the journal holds it. False when the file cannot be removed.
    bool clear();

    const QList<Identification> &records() const { return m_records; }
    qint64 firstNumber() const { return m_firstNumber; }
    bool isEmpty() const { return m_records.isEmpty(); }
    bool fileWritable() const { return m_fileWritable; }
    QString path() const { return m_path; }

private:
    bool rewrite();

    QString m_path;
    QList<Identification> m_records;
    qint64 m_firstNumber = 0;
    bool m_fileWritable = true;
};
