#pragma once

#include <QSqlDatabase>
#include <QString>

// The first KOOPERATIF row (the smallest code), whose TEL1 holds the working mode chosen at
// sign-in and whose REGISTER holds the host machine's address.
class FirstInstitutionRow
{
public:
    explicit FirstInstitutionRow(QSqlDatabase db);

    // Reads the row; false with the database's message in `error` when the read fails. A table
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
