#pragma once

#include <QDialog>

class Dialogs;
class QLineEdit;
class DataModule;

// "Ana Makina Bağlantısı": edits the host machine's address in the first institution row. The
// new address is used from the next sign-in attempt.
class HostAddressDialog : public QDialog
{
    Q_OBJECT
public:
    HostAddressDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the screen modally.
    static void edit(DataModule &dm, Dialogs &dialogs, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();

    DataModule &m_dm;
    Dialogs &m_dialogs;
    QLineEdit *m_address = nullptr;
};
