#pragma once

#include "BulkMail.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class DataModule;
class Dialogs;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Toplu Mail Gönderme İşlemi": one e-mail with subject, text and attachments to the personnel's
// addresses, handed to the user's mail program, which shows it for sending. Nothing is stored.
class BulkMailDialog : public QDialog
{
    Q_OBJECT
public:
    using FilePicker = std::function<QStringList(QWidget *parent)>;

    // `sender` is the address "Kimden" starts with.
    BulkMailDialog(QSqlDatabase db, Dialogs &dialogs, const QString &sender,
                   QWidget *parent = nullptr);

    // Shows the screen modally, the sender being the active institution's address.
    static void open(DataModule &dm, Dialogs &dialogs, QWidget *parent);

    static QString caption();

    // What chooses the files to attach; a file dialog unless a test says otherwise.
    void setFilePicker(FilePicker picker) { m_pickFiles = std::move(picker); }
    MailDraft draft() const;

signals:
    // The checks passed and the message went to the mail program (`handedOver` false when no
    // mail program could take it; the operator is not told).
    void mailHandedOver(bool handedOver);

private:
    void addMember();
    void addAllMembers();
    void removeAllMembers();
    void addRecipient(const QString &entry);
    void showCount();
    void addFiles();
    void removeFile();
    void send();

    QSqlDatabase m_db;
    Dialogs &m_dialogs;
    FilePicker m_pickFiles;
    QLineEdit *m_sender = nullptr;
    QLineEdit *m_subject = nullptr;
    QListWidget *m_attachments = nullptr;
    QPushButton *m_removeFile = nullptr;
    QListWidget *m_recipients = nullptr;
    QLabel *m_count = nullptr;
    QPlainTextEdit *m_body = nullptr;
};
