#pragma once

#include "RecordScreen.h"

class Dialogs;

// The logic of the account definition screen: the OGUNTANIM rows (name, daily window and the
// prices of the first three entries of a day), opened on the first row, "Kaydet" without a
// message, and "Güncelle", which carries an account's window into the allowances of its name.
class AccountDefinitions
{
public:
    static constexpr int kNameLength = 30;

    AccountDefinitions(QSqlDatabase db, Dialogs &dialogs);
    AccountDefinitions(const AccountDefinitions &) = delete;
    AccountDefinitions &operator=(const AccountDefinitions &) = delete;

    static QString caption();
    RecordScreen &records() { return m_records; }

    // Reads the rows; the first one is current.
    bool open() { return m_records.reload(); }

    // "Güncelle": writes the current row as "Kaydet" does, then gives every allowance that
    // carries the account's name the account's window, in one committed unit of work. Prices
    // already copied into allowances stay. False when nothing was carried.
    bool carryWindowToAllowances();

private:
    QSqlDatabase m_db;
    Dialogs &m_dialogs;
    RecordScreen m_records;
};
