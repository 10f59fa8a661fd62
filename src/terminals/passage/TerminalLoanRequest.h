#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// A desk's rows in TERMINALISTEGI (see TerminalLoans for the holder's side): a terminal asked
// of the lease's holder for a screen, or an offline download asked of it. Every row carries the
// desk's token, its machine and process, and the counter renew() raises.
class TerminalLoanRequest
{
public:
    explicit TerminalLoanRequest(std::function<QSqlDatabase()> db);

    QString token() const { return m_token; }

    // Asks for the terminal at `address` (kind TerminalLoans::kRelease) or for a download
    // (kDownload, address empty). False with the database's text.
    bool ask(const QString &address, const char *kind, QString *error);

    struct Answer
    {
        bool confirmed = false; // the holder let the terminal go, or ran the download
        QString result;         // a download's result
    };
    // The holder's answer so far; nullopt when the row is gone (or could not be read: `error`).
    std::optional<Answer> answer(const QString &address, QString *error = nullptr);
    bool withdraw(const QString &address, QString *error = nullptr);
    bool withdrawAll(QString *error = nullptr);

    // Raises the counter of every row of `token`: the desk is alive. False when it could not be
    // written or no row was left to raise.
    static bool renew(const QSqlDatabase &db, const QString &token);

private:
    std::function<QSqlDatabase()> m_db;
    QString m_token;
};
