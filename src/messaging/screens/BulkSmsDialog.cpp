#include "BulkSmsDialog.h"

#include "BulkSmsRun.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "FormFields.h"
#include "InstitutionContact.h"
#include "ProgressStrip.h"
#include "RecipientListModel.h"
#include "SmsGateway.h"
#include "SmsRecipients.h"
#include "WholeCellTick.h"
#include "WindowSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using FormFields::button;

BulkSmsDialog::BulkSmsDialog(QSqlDatabase db, Dialogs &dialogs, std::unique_ptr<SmsGateway> gateway,
                             const QString &sender, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_dialogs(dialogs)
    , m_gateway(std::move(gateway))
    , m_run(std::make_unique<BulkSmsRun>(*m_gateway))
    , m_model(new RecipientListModel(db, this))
{
    setWindowTitle(caption());

    QPushButton *close = button(u"closeButton"_s, u"Kapat"_s, this);
    QPushButton *send = button(u"sendButton"_s, u"Toplu Sms Gönder"_s, this);
    QPushButton *addAll = button(u"addAllButton"_s, u"Tüm Üyeleri Ekle"_s, this);
    QPushButton *removeAll = button(u"removeAllButton"_s, u"Tüm Üyeleri Sil"_s, this);
    QPushButton *addText = button(u"addTextButton"_s, u"Sms Metni Ekle"_s, this);
    QPushButton *clearText = button(u"clearTextButton"_s, u"Sms Metni Sil"_s, this);
    m_commands = {send, addAll, removeAll, addText, clearText};
    auto *toolbar = new QHBoxLayout;
    for (QPushButton *b : {close, send, addAll, removeAll, addText, clearText})
        toolbar->addWidget(b);
    toolbar->addStretch();

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"Toplu Mesaj Gönderme"_s);
    m_sender = new QLineEdit(sender, page);
    m_sender->setObjectName(u"senderEdit"_s);
    m_message = new QPlainTextEdit(page);
    m_message->setObjectName(u"messageEdit"_s);
    m_message->setTabChangesFocus(true);
    auto *form = new QFormLayout(page);
    form->addRow(u"Kimden"_s, m_sender);
    form->addRow(u"Mesaj"_s, m_message);

    m_grid = new QTableView(this);
    m_grid->setObjectName(u"recipientGrid"_s);
    m_grid->setAccessibleName(u"Gönderilecek Üyeler"_s);
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(RecipientListModel::Tick, new WholeCellTick(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_strip = new ProgressStrip(u"İşlem Durumu"_s, ProgressStrip::Shown::WhileRunning, true, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FormFields::titleStrip(caption(), this));
    layout->addLayout(toolbar);
    layout->addWidget(tabs);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_strip);
    resizeWithinScreen(this, {760, 560});

    connect(close, &QPushButton::clicked, this, &BulkSmsDialog::reject);
    connect(send, &QPushButton::clicked, this, &BulkSmsDialog::startSending);
    connect(addAll, &QPushButton::clicked, this, &BulkSmsDialog::rebuildList);
    connect(removeAll, &QPushButton::clicked, this, &BulkSmsDialog::clearList);
    // A template of texts behind "Sms Metni Ekle" was never made: the button does nothing.
    connect(clearText, &QPushButton::clicked, m_message, &QPlainTextEdit::clear);
    connect(m_model, &RecipientListModel::writeFailed, this, [this](const QString &text) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, text);
    });
    connect(m_run.get(), &BulkSmsRun::finished, this, &BulkSmsDialog::endRun);

    rebuildList();
}

// The run is destroyed here, while the dialog is still whole. Should it emit finished on the way
// out, endRun() finds m_closing set and shows no message.
BulkSmsDialog::~BulkSmsDialog()
{
    m_closing = true;
    m_run.reset();
}

void BulkSmsDialog::open(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    InstitutionContact contact;
    QString error;
    // A failed read is reported but does not keep the screen from opening; only the title in
    // "Kimden" depends on it.
    if (!InstitutionContact::read(dm.database(), dm.session().activeInstitutionCode, &contact,
                                  &error))
        dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
    BulkSmsDialog screen(dm.database(), dialogs, SmsGateway::fromSettings(dm.settings()),
                         contact.title, parent);
    screen.exec();
}

QString BulkSmsDialog::caption()
{
    return u"Toplu Sms Atma İşlemi"_s;
}

QString BulkSmsDialog::closingText()
{
    return u"Mesaj Atma İşlemi başarı ile tamamlandı."_s;
}

bool BulkSmsDialog::isSending() const
{
    return m_run->isRunning();
}

void BulkSmsDialog::reject()
{
    m_closing = true;
    m_strip->cancel();
    QDialog::reject();
}

void BulkSmsDialog::rebuildList()
{
    QString error;
    // After a failure the grid is reloaded all the same, so it shows the rows the table really
    // has.
    if (!SmsRecipients::rebuild(m_db, &error))
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
    reloadGrid();
    m_message->setFocus();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, RecipientListModel::UyeNo));
}

void BulkSmsDialog::clearList()
{
    QString error;
    if (!SmsRecipients::clear(m_db, &error))
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
    reloadGrid();
}

void BulkSmsDialog::reloadGrid()
{
    QString error;
    if (!m_model->reload(&error))
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
}

void BulkSmsDialog::startSending()
{
    if (isSending() || !m_strip->begin())
        return;
    QString error;
    if (!m_run->start(m_db, m_message->toPlainText(), m_strip->progress(), &error)) {
        m_strip->end();
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        return;
    }
    setSending(true);
}

void BulkSmsDialog::endRun()
{
    m_strip->end();
    setSending(false);
    if (m_closing)
        return;
    m_dialogs.message(Dialogs::Icon::Information, caption(), closingText());
    emit runFinished();
}

void BulkSmsDialog::setSending(bool sending)
{
    for (QPushButton *b : std::as_const(m_commands))
        b->setEnabled(!sending);
    m_grid->setEnabled(!sending);
    m_message->setReadOnly(sending);
}
