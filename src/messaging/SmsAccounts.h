#pragma once

#include "RecordScreen.h"
#include "SmsRequestBody.h"

#include <optional>

class Dialogs;

// The SMS gateway accounts (SMSCONNECT): the records of the account screen, which starts a new
// row when the table is empty, and the account that sending uses, the first row. The password
// is kept readable since every request carries it; the screen masks it and nothing logs it.
class SmsAccounts
{
public:
    static constexpr int kTextLength = 20; // KULLANICI, SIFRE, CLIENT
    static constexpr int kKindLength = 40; // ORGIN

    SmsAccounts(QSqlDatabase db, Dialogs &dialogs);
    SmsAccounts(const SmsAccounts &) = delete;
    SmsAccounts &operator=(const SmsAccounts &) = delete;

    static QString caption();
    RecordScreen &records() { return m_records; }

    // Reads the rows and makes the first current; with none, starts a new row as "Yeni" does.
    bool open();

    // The first account by SIRA; nothing when the table has no row. False with the database's
    // message in `error` when the read fails.
    static bool firstAccount(QSqlDatabase db, std::optional<SmsCredentials> *account,
                             QString *error);

private:
    RecordScreen m_records;
};
