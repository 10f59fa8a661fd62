#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// Statements prepared once on the Firebird attachment of a Qt connection and run in
// transactions of their own, through the client library. Qt's driver ties a statement to the
// transaction it was prepared in, so each transaction would prepare it again, which costs
// several times what running it does; a statement handle belongs to the attachment and
// outlives any commit. The transactions are the driver's kind (snapshot, wait), on the same
// attachment as the connection's own, and independent of it.
//
// When the connection is reopened (the sign-in moves it to a host) the statements are
// prepared again on the new attachment at the next begin().
class PreparedStatements
{
public:
    using DatabaseSource = std::function<QSqlDatabase()>;
    explicit PreparedStatements(DatabaseSource db);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements &) = delete;
    PreparedStatements &operator=(const PreparedStatements &) = delete;

    // Starts the transaction; false with `error` when the connection is closed or the start
    // failed. One transaction at a time.
    bool begin(QString *error);
    // A transaction that only reads what others committed: the database ends it without
    // writing, where an ordinary one costs page writes to start and to end.
    bool beginReading(QString *error);
    bool commit(QString *error);
    void rollback();
    bool inTransaction() const;

    // Runs `sql` (prepared on its first use) with positional `values` inside the transaction;
    // `rows` gets the rows of a SELECT or the RETURNING values, each value as Qt's driver
    // gives it. False with `error` (the database's text) when preparing or running failed.
    bool run(const QString &sql, const QVariantList &values, QList<QVariantList> *rows,
             QString *error);

    // The connection the statements run on.
    QSqlDatabase database() const { return m_db(); }

    // How many statements are held prepared.
    qsizetype preparedCount() const { return m_statements.size(); }

private:
    bool start(const QByteArray &parameters, QString *error);
    struct Statement;
    void dropStatements();

    DatabaseSource m_db;
    unsigned m_attachment = 0; // the attachment the statements were prepared on
    unsigned m_transaction = 0;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};
