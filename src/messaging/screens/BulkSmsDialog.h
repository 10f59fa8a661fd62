#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include <memory>

class BulkSmsRun;
class DataModule;
class Dialogs;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ProgressStrip;
class QPushButton;
class QTableView;
class RecipientListModel;
class SmsGateway;

// "Toplu Sms Atma İşlemi": one typed message to every ticked person of the recipient list, one
// gateway request each. During the run the window keeps answering and shows how many were sent
// and how many failed; "Kapat" then stops the run after aborting the request in flight.
class BulkSmsDialog : public QDialog
{
    Q_OBJECT
public:
    // `sender` is the institution's title shown in "Kimden"; it is not sent.
    BulkSmsDialog(QSqlDatabase db, Dialogs &dialogs, std::unique_ptr<SmsGateway> gateway,
                  const QString &sender, QWidget *parent = nullptr);
    ~BulkSmsDialog() override;

    // Shows the screen modally, with the gateway of the settings and the active institution.
    static void open(DataModule &dm, Dialogs &dialogs, QWidget *parent);

    static QString caption();
    static QString closingText();

    bool isSending() const;
    void reject() override;

signals:
    // A run ended and its closing message was shown.
    void runFinished();

private:
    void rebuildList();
    void clearList();
    void reloadGrid();
    void startSending();
    void endRun();
    void setSending(bool sending);

    QSqlDatabase m_db;
    Dialogs &m_dialogs;
    std::unique_ptr<SmsGateway> m_gateway;
    std::unique_ptr<BulkSmsRun> m_run;
    RecipientListModel *m_model = nullptr;
    QLineEdit *m_sender = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QTableView *m_grid = nullptr;
    ProgressStrip *m_strip = nullptr;
    QList<QPushButton *> m_commands; // every toolbar button but "Kapat"
    bool m_closing = false;
};
