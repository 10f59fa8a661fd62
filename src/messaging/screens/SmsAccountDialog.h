#pragma once

#include "SmsAccounts.h"

#include <QDialog>

class DataModule;
class Dialogs;
class QComboBox;
class QLineEdit;
class RecordCommandBar;
class RecordForm;

// "Sms Hesabı Tanımlama": the gateway accounts one at a time, the password masked. Opened on an
// empty table it starts a new row.
class SmsAccountDialog : public QDialog
{
    Q_OBJECT
public:
    SmsAccountDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);
    ~SmsAccountDialog() override;

    // Shows the screen modally.
    static void edit(DataModule &dm, Dialogs &dialogs, QWidget *parent);

    RecordScreen &records() { return m_logic.records(); }

private:
    SmsAccounts m_logic;
    RecordCommandBar *m_bar = nullptr;
    RecordForm *m_form = nullptr;
};
