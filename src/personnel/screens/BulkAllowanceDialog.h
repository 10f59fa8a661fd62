#pragma once

#include "BulkAllowance.h"

#include <QDialog>
#include <QSqlDatabase>

class Dialogs;
class PickBox;
class QComboBox;
class QLineEdit;
class ProgressStrip;
class QPushButton;
class QSpinBox;

// "Toplu Tuvalet Hakkı Ver": one allowance row for every person that matches the filters. The
// rows are written one by one with a progress bar while the window keeps painting; the screen
// closes when the last row is committed.
class BulkAllowanceDialog : public QDialog
{
    Q_OBJECT
public:
    BulkAllowanceDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the screen modally.
    static void grant(const QSqlDatabase &db, Dialogs &dialogs, QWidget *parent);

    bool isWriting() const;
    // While rows are being written the screen cannot be left: every row written stays, and the
    // operator sees the grant through to its end.
    void reject() override;

private:
    void loadPickLists();
    BulkAllowanceInput input() const;
    void startGrant();
    void setWriting(bool writing);

    Dialogs &m_dialogs;
    QSqlDatabase m_db;
    BulkAllowance m_grant;
    QLineEdit *m_fromDate;
    QLineEdit *m_toDate;
    QLineEdit *m_firstCardNo;
    QLineEdit *m_lastCardNo;
    PickBox *m_account;
    PickBox *m_company;
    PickBox *m_department;
    PickBox *m_section;
    PickBox *m_group;
    QSpinBox *m_amount;
    ProgressStrip *m_strip;
    QPushButton *m_start;
    QPushButton *m_close;
};
