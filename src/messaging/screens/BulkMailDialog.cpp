#include "BulkMailDialog.h"

#include "AccessibleNames.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "FormFields.h"
#include "InstitutionContact.h"
#include "MailHandOver.h"
#include "WindowSize.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using FormFields::button;

BulkMailDialog::BulkMailDialog(QSqlDatabase db, Dialogs &dialogs, const QString &sender,
                               QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_dialogs(dialogs)
    , m_pickFiles([](QWidget *p) { return FileDialogs::openFiles(p, u"Dosya Ekle"_s); })
{
    setWindowTitle(caption());

    QPushButton *close = button(u"closeButton"_s, u"Kapat"_s, this);
    QPushButton *send = button(u"sendButton"_s, u"Mail Gönder"_s, this);
    QPushButton *addMember = button(u"addMemberButton"_s, u"Üye Ekle"_s, this);
    QPushButton *addAll = button(u"addAllButton"_s, u"Tüm Üyeleri Ekle"_s, this);
    QPushButton *removeAll = button(u"removeAllButton"_s, u"Tüm Üyeleri Sil"_s, this);
    QPushButton *addFile = button(u"toolbarAddFileButton"_s, u"Dosya Ekle"_s, this);
    QPushButton *removeFile = button(u"toolbarRemoveFileButton"_s, u"Dosya Sil"_s, this);
    auto *toolbar = new QHBoxLayout;
    for (QPushButton *b : {close, send, addMember, addAll, removeAll, addFile, removeFile})
        toolbar->addWidget(b);
    toolbar->addStretch();

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, caption());

    auto *details = new QGroupBox(u"Mail Detay Bilgi"_s, page);
    m_sender = new QLineEdit(sender, details);
    m_sender->setObjectName(u"senderEdit"_s);
    m_subject = new QLineEdit(details);
    m_subject->setObjectName(u"subjectEdit"_s);
    m_attachments = new QListWidget(details);
    m_attachments->setObjectName(u"attachmentList"_s);
    QPushButton *groupAddFile = button(u"addFileButton"_s, u"Dosya Ekle"_s, details);
    m_removeFile = button(u"removeFileButton"_s, u"Dosya Sil"_s, details);
    m_removeFile->setEnabled(false);
    auto *fileButtons = new QVBoxLayout;
    fileButtons->addWidget(groupAddFile);
    fileButtons->addWidget(m_removeFile);
    fileButtons->addStretch();
    auto *files = new QHBoxLayout;
    files->addWidget(m_attachments, 1);
    files->addLayout(fileButtons);
    auto *filesLabel = new QLabel(u"Dosya Ekle"_s, details);
    AccessibleNames::label(filesLabel, m_attachments);
    auto *detailsForm = new QFormLayout(details);
    detailsForm->addRow(u"Kimden"_s, m_sender);
    detailsForm->addRow(u"Konu"_s, m_subject);
    detailsForm->addRow(filesLabel, files);

    auto *addresses = new QGroupBox(u"Gönderilecek E-Mail Adresleri"_s, page);
    m_recipients = new QListWidget(addresses);
    m_recipients->setObjectName(u"recipientList"_s);
    m_count = new QLabel(addresses);
    m_count->setObjectName(u"countLabel"_s);
    auto *recipientsLabel = new QLabel(u"Kime"_s, addresses);
    AccessibleNames::label(recipientsLabel, m_recipients);
    auto *addressesLayout = new QVBoxLayout(addresses);
    addressesLayout->addWidget(recipientsLabel);
    addressesLayout->addWidget(m_recipients, 1);
    addressesLayout->addWidget(m_count);

    auto *groups = new QHBoxLayout(page);
    groups->addWidget(details, 1);
    groups->addWidget(addresses, 1);

    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(u"bodyEdit"_s);
    m_body->setTabChangesFocus(true);
    auto *bodyLabel = new QLabel(u"Mesaj"_s, this);
    bodyLabel->setBuddy(m_body);

    auto *layout = new QVBoxLayout(this);
    // The strip's text ends in a blank, as the screen has always shown it.
    layout->addWidget(FormFields::titleStrip(caption() + u' ', this));
    layout->addLayout(toolbar);
    layout->addWidget(tabs);
    layout->addWidget(bodyLabel);
    layout->addWidget(m_body, 1);
    resizeWithinScreen(this, {820, 640});

    connect(close, &QPushButton::clicked, this, &BulkMailDialog::reject);
    connect(send, &QPushButton::clicked, this, &BulkMailDialog::send);
    connect(addMember, &QPushButton::clicked, this, &BulkMailDialog::addMember);
    connect(addAll, &QPushButton::clicked, this, &BulkMailDialog::addAllMembers);
    connect(removeAll, &QPushButton::clicked, this, &BulkMailDialog::removeAllMembers);
    for (QPushButton *b : {addFile, groupAddFile})
        connect(b, &QPushButton::clicked, this, &BulkMailDialog::addFiles);
    for (QPushButton *b : {removeFile, m_removeFile})
        connect(b, &QPushButton::clicked, this, &BulkMailDialog::removeFile);

    addAllMembers();
}

void BulkMailDialog::open(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    InstitutionContact contact;
    QString error;
    // A failed read does not stop the screen: the error is shown and "Kimden" starts empty, since
    // read() clears `contact` before it asks the database. An institution that is not found gives
    // the same empty field without a message.
    if (!InstitutionContact::read(dm.database(), dm.session().activeInstitutionCode, &contact,
                                  &error))
        dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
    BulkMailDialog screen(dm.database(), dialogs, contact.email, parent);
    // exec() returns only when the dialog is closed, so the screen can live on the stack.
    screen.exec();
}

QString BulkMailDialog::caption()
{
    return u"Toplu Mail Gönderme İşlemi"_s;
}

MailDraft BulkMailDialog::draft() const
{
    MailDraft d;
    d.sender = m_sender->text();
    d.subject = m_subject->text();
    d.body = m_body->toPlainText();
    for (int i = 0; i < m_recipients->count(); ++i)
        d.recipients.append(m_recipients->item(i)->text());
    for (int i = 0; i < m_attachments->count(); ++i)
        d.attachments.append(m_attachments->item(i)->text());
    return d;
}

void BulkMailDialog::addMember()
{
    const std::optional<QString> address
        = m_dialogs.inputText(u"Elektronik Posta Ekleme"_s,
                              u"Eklemek İstediğiniz Posta Adresini Giriniz:"_s, false);
    // No value means the prompt gave no address, so the list and the count stay as they are.
    if (!address)
        return;
    addRecipient(BulkMail::entryFor(*address));
    showCount();
}

void BulkMailDialog::addAllMembers()
{
    QStringList entries;
    QString error;
    // The entries are read before the list is cleared, so a failure keeps the recipients and the
    // count on screen.
    if (!BulkMail::memberEntries(m_db, &entries, &error)) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        return;
    }
    // The members replace the list and are not added to it: a second press does not double them,
    // but addresses entered through addMember() are lost.
    m_recipients->clear();
    for (const QString &entry : std::as_const(entries))
        addRecipient(entry);
    showCount();
    m_body->setFocus();
}

void BulkMailDialog::removeAllMembers()
{
    // The count keeps its last text until the list is filled again.
    m_recipients->clear();
}

void BulkMailDialog::addRecipient(const QString &entry)
{
    // Naming the list as parent appends the item and gives the list its ownership.
    auto *item = new QListWidgetItem(entry, m_recipients);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

void BulkMailDialog::showCount()
{
    m_count->setText(BulkMail::countText(m_recipients->count()));
}

void BulkMailDialog::addFiles()
{
    // After a cancelled dialog this adds nothing. Paths are not compared with those already
    // listed, so a file picked twice appears twice.
    m_attachments->addItems(m_pickFiles(this));
    m_removeFile->setEnabled(m_attachments->count() > 0);
}

void BulkMailDialog::removeFile()
{
    // A current item need not be selected, so both are asked for. Deleting the item also takes it
    // out of the list, so the count read next is already the new one.
    if (QListWidgetItem *item = m_attachments->currentItem(); item && item->isSelected())
        delete item;
    m_removeFile->setEnabled(m_attachments->count() > 0);
}

void BulkMailDialog::send()
{
    // One snapshot serves both the check and the message, so what is handed over is what was
    // checked.
    const MailDraft d = draft();
    const BulkMail::Problem problem = BulkMail::check(d);
    if (problem != BulkMail::Problem::None) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, BulkMail::problemText(problem));
        // The subject is the fallback: a problem other than a missing sender or missing recipients
        // puts the focus there.
        QWidget *field = m_subject;
        if (problem == BulkMail::Problem::NoSender)
            field = m_sender;
        else if (problem == BulkMail::Problem::NoRecipients)
            field = m_recipients;
        field->setFocus();
        return;
    }
    const MailMessage message{d.sender, BulkMail::joinedRecipients(d.recipients), d.subject, d.body,
                              d.attachments};
    // window() is the top-level window, whose native id becomes the owner of the send dialog on
    // Windows. The result goes only into the signal, with no message shown here, and the dialog
    // stays open with its contents, so the user can change them and send again.
    emit mailHandedOver(MailHandOver::handOver(message, quintptr(window()->winId())));
}
