#pragma once

#include <QDialog>

class Dialogs;
class QLineEdit;
class Tdm;

// "Ana Makina Bağlantısı": edits the host machine's address in the first institution row. The
// new address is used from the next sign-in attempt.
class Tfrmclient : public QDialog
{
    Q_OBJECT
public:
    Tfrmclient(Tdm &dm, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the screen modally.
    static void edit(Tdm &dm, Dialogs &dialogs, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();

    Tdm &m_dm;
    Dialogs &m_dialogs;
    QLineEdit *m_address = nullptr;
};
