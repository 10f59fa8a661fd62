#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class Dialogs;
class DataModule;
class QObject;
class RecordScreen;

// One row of the institution list.
struct InstitutionRow
{
    QString code;     // BLGLKODU as decimal text: 3.0 gives "3"
    QString title;    // UNVANI
    QString database; // ODA
};

// Institutions (KOOPERATIF rows): the list the session chooses from, the choice, and the making
// of a new institution with its own copy of the database file.
class InstitutionService
{
public:
    InstitutionService(DataModule &dm, Dialogs &dialogs);

    // Every institution, read through the local connection (never the host), by code.
    // Empty with a message shown when the read fails.
    QVector<InstitutionRow> list();

    // Makes `code` the session's institution.
    void choose(const QString &code);

    // The database file of institution `code`: Dernamo<code>.GDB in the data folder. ODA holds
    // 50 characters; a longer path is kept as the bare file name, which is relative to the data
    // folder.
    static QString databaseFileFor(const QString &dataFolder, qint64 code);
    static QString odaValueFor(const QString &dataFolder, qint64 code);

    // Every column of KOOPERATIF the institution screen reads or writes.
    static QStringList columns();

    // The institution screen's records, on the data module's connection: numbered by BLGLKODU;
    // "Yeni Kayıt" inserts the next code with its ODA path at once and then copies the database
    // file there without overwriting. The new row stays when only the copy fails; either way the
    // operator is told what happened.
    std::unique_ptr<RecordScreen> records(QObject *parent = nullptr);

    // "Yeni Kayıt" on the records: the new code, or 0 when the row could not be inserted.
    qint64 createInstitution();

private:
    void copyDatabaseFor(const QVariant &code) const;

    DataModule &m_dm;
    Dialogs &m_dialogs;
};
