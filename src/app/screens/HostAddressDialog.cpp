/*
 * Reads the host address through an InstitutionStore when the dialog is shown and writes the
 * edited text back when "Kaydet" is pressed. Both paths create their own store on the current
 * database and call read() before anything else. Errors go to Dialogs, and saving leaves the
 * dialog open in every case.
 */
#include "HostAddressDialog.h"

#include "DataModule.h"
#include "Dialogs.h"
#include "InstitutionStore.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const auto kCaption = u"Ana Makina Bağlantısı"_s;
}

HostAddressDialog::HostAddressDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
{
    setWindowTitle(kCaption);
    m_address = new QLineEdit(this);
    m_address->setObjectName(u"hostAddressEdit"_s);
    m_address->setMaxLength(100); // REGISTER holds 100 characters
    auto *save = new QPushButton(u"Kaydet"_s, this);
    save->setObjectName(u"saveButton"_s);
    // QDialog makes its buttons auto-default; without this, Enter in the address field would save.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &HostAddressDialog::save);

    auto *form = new QFormLayout;
    form->addRow(u"Ana Makinanın IP Adresi"_s, m_address);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(save, 0, Qt::AlignLeft);
    layout->addLayout(form);
}

void HostAddressDialog::edit(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    HostAddressDialog screen(dm, dialogs, parent);
    screen.exec();
}

void HostAddressDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    InstitutionStore first(m_dm.database());
    QString error;
    if (!first.read(&error))
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, error);
    m_address->setText(first.hostAddress());
}

void HostAddressDialog::save()
{
    InstitutionStore first(m_dm.database());
    QString error;
    // The short circuit keeps a failed read from being followed by a write.
    if (!first.read(&error) || !first.setHostAddress(m_address->text(), &error)) {
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, error);
        return;
    }
    // Success from setHostAddress() is not enough: without an institution row the address is not
    // kept.
    if (!first.exists())
        m_dialogs.message(Dialogs::Icon::Warning, kCaption,
                          u"Kayıtlı kurum olmadığı için adres saklanamadı."_s);
}
