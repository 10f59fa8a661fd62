#pragma once

#include "AccountDefinitions.h"

#include <QDialog>

class DataModule;
class Dialogs;
class QLineEdit;
class QTableView;
class RecordCommandBar;
class RecordForm;

// "Hesap Tipi Tanım": the accounts, each a name, a daily window and the prices of the first
// three entries of a day, over the list of all accounts; the command bar adds "Güncelle".
// Leaving drops what was not saved.
class AccountDefinitionDialog : public QDialog
{
    Q_OBJECT
public:
    AccountDefinitionDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);
    ~AccountDefinitionDialog() override;

    // Shows the screen modally. A caller with a pick list of accounts reads it again afterwards.
    static void edit(DataModule &dm, Dialogs &dialogs, QWidget *parent);

    RecordScreen &records() { return m_logic.records(); }

private:
    void bindFields(QLineEdit *number);

    AccountDefinitions m_logic;
    RecordCommandBar *m_bar = nullptr;
    RecordForm *m_form = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLineEdit *m_price1 = nullptr;
    QLineEdit *m_price2 = nullptr;
    QLineEdit *m_price3 = nullptr;
    QTableView *m_list = nullptr;
};
