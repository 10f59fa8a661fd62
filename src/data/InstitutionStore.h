#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class UnitOfWork;

// The program's reads and writes of the institution table KOOPERATIF, apart from the institution
// screen, which edits whole rows. The first row (the smallest code) holds in TEL1 the working
// mode chosen at sign-in and in REGISTER the host machine's address.
class InstitutionStore
{
public:
    explicit InstitutionStore(QSqlDatabase db);

    struct Record
    {
        QString code; // BLGLKODU as decimal text
        QString unvani;
        QString oda;         // the institution's database file
        QString workingMode; // TEL1: "Ofline" stops the live polling
        QString dogyer;      // switches the allowance panel off unless empty or "False"
        QVariant faiztipi;   // the receipt switch
    };
    // Every row by code; empty with the database's message in `error` when the read fails.
    std::optional<QList<Record>> all(QString *error) const;
    // The row of `code`; empty when the code is not a number, nobody has it, or the read failed
    // (then with the database's message in `error`).
    std::optional<Record> find(const QString &code, QString *error = nullptr) const;
    // True when the institution `code` works "Ofline"; a failed read counts as online.
    bool isOffline(const QString &code) const;
    // The values of a new institution's row, for the institution screen's records to insert.
    static QVariantMap newRecord(qint64 code, const QString &oda);

    // Reads the first row; false with the database's message in `error` when the read fails. A table
    // without rows reads fine: exists() is then false.
    bool read(QString *error);
    bool exists() const { return m_exists; }
    QString workingMode() const { return m_workingMode; }
    QString hostAddress() const { return m_hostAddress; }

    // Each stores one value in the first row and commits. Without a row nothing is stored and
    // the call succeeds.
    bool setWorkingMode(const QString &mode, QString *error);
    bool setHostAddress(const QString &address, QString *error);

private:
    bool write(const QString &column, const QString &value, QString *error);

    QSqlDatabase m_db;
    bool m_exists = false;
    QString m_workingMode;
    QString m_hostAddress;
};
