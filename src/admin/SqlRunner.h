#pragma once

#include "Clock.h"
#include "SqlResultModel.h"

#include <QObject>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

class Dialogs;
class SqlWorker;

// The SQL screen without its widgets: "SQL Çalıştır" runs the whole text as one statement and
// commits it at once, a SELECT's rows appear in result() a page at a time, "Commit", "Yeni SQL
// ler" (the schema upgrade) and a way to stop a statement that runs too long. The statement runs
// on a thread of its own (SqlWorker); its end arrives as finished(). A statement the database
// refuses shows the database's text and commits nothing. Every statement run leaves its row in
// the audit trail: a change commits together with it, and a statement the database refuses
// records nothing. A SELECT is recorded before its cursor opens, so one that fails only while
// it runs keeps its row.
class SqlRunner : public QObject
{
    Q_OBJECT
public:
    // `db` is the program's connection: the statements reach the same database on it.
    SqlRunner(QSqlDatabase db, Dialogs &dialogs, QObject *parent = nullptr);
    ~SqlRunner() override;

    static QString caption();
    static QString emptyText();
    static QString upgradeStatement();

    // Who the audit trail names, and the clock of its times (the computer's when null).
    void setSignedIn(const QString &user, const Clock *clock);

    SqlResultModel &result() { return m_result; }
    // The most rows a SELECT shows: the grid keeps every row it has read, so its memory is
    // bounded here and not by the table.
    static constexpr int kRowLimit = 100000;
    void setRowLimit(int rows) { m_rowLimit = rows; }
    bool isRunning() const { return m_running; }
    // What the last statement did, for the screen's status line.
    QString summary() const { return m_summary; }

    // "SQL Çalıştır". False when nothing was started: an empty text (with its message) or a
    // statement still running.
    bool run(const QString &text);
    // Stops the running statement, or the reading of a SELECT's rows.
    void stop();
    // "Commit": every statement here is already committed; this ends the SELECT's snapshot, so
    // the next one sees what others wrote meanwhile.
    void commit();
    // "Yeni SQL ler": adds ISLEM.FIYAT. A database that has it already reports the database's
    // text and stays as it was.
    bool upgrade();

signals:
    // A statement ended; `ok` false when the database refused it or it was stopped.
    void finished(bool ok);
    void runningChanged(bool running);

private:
    void start(const QString &sql, const QString &action);
    void onExecuted(bool ok, bool select, const QStringList &columns, int affected,
                    const QString &error);
    void onFetched(const QList<QVariantList> &rows, bool atEnd, const QString &error);
    void setRunning(bool running);

    Dialogs &m_dialogs;
    QThread m_thread;
    SqlWorker *m_worker = nullptr;
    SqlResultModel m_result;
    QTimer m_stopRetry;
    quint64 m_statement = 0;
    int m_rowLimit = kRowLimit;
    bool m_running = false;
    QString m_summary;
    QString m_user;
    Clock m_computerClock;
    const Clock *m_clock = &m_computerClock;
};
