#pragma once

#include "SqlRunner.h"

#include <QDialog>

class Clock;
class DataModule;
class Dialogs;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// "SQL Ekranı": the statement box, the rows of a SELECT read a page at a time, and the bar
// "SQL Çalıştır", "Durdur", "Commit", "Vazgeç" and "SQL ler" → "Yeni SQL ler". A running
// statement leaves the window alive and can be stopped.
class SqlDialog : public QDialog
{
    Q_OBJECT
public:
    SqlDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);
    ~SqlDialog() override;

    // The audit trail names `user` and takes its time from `clock` (the computer's when null).
    static void open(DataModule &dm, Dialogs &dialogs, QWidget *parent, const QString &user,
                     const Clock *clock = nullptr);

    SqlRunner &runner() { return m_runner; }

protected:
    void reject() override;

private:
    void showRunning(bool running);

    SqlRunner m_runner;
    QPlainTextEdit *m_text = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_commit = nullptr;
    QMenuBar *m_scripts = nullptr;
};
