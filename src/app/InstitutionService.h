#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class Dialogs;
class DataModule;

// One row of the institution list.
struct InstitutionRow
{
    QString code;  // BLGLKODU as decimal text: 3.0 gives "3"
    QString title; // UNVANI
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

    // "Yeni Kayıt": inserts the next code with its ODA path and copies the database file there
    // without overwriting. Returns the new code, or 0 when the row could not be inserted. The new
    // row stays when only the copy fails; either way the operator is told what happened.
    qint64 createInstitution();

private:
    DataModule &m_dm;
    Dialogs &m_dialogs;
};
