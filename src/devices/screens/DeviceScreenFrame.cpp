#include "DeviceScreenFrame.h"

#include "AccessibleNames.h"
#include "ChooserBox.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "FormFields.h"
#include "PersonChoices.h"
#include "ProgressStrip.h"
#include "TerminalRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DeviceScreenFrame::DeviceScreenFrame(DeviceScreen screen, const DeviceScreenParts &parts,
                                     QWidget *parent)
    : QDialog(parent)
    , m_parts(parts)
    , m_form(new QFormLayout)
    , m_workButton(new QPushButton(deviceScreenTexts(screen).workButton, this))
    , m_closeButton(new QPushButton(u"Kapat"_s, this))
    , m_strip(new ProgressStrip(u"İlerleme"_s, ProgressStrip::Shown::WhileRunning, false, this))
    , m_status(new QLabel(this))
{
    const DeviceScreenTexts &texts = deviceScreenTexts(screen);
    setWindowTitle(texts.caption);
    setModal(true);
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FormFields::titleStrip(texts.caption, this));
    if (!texts.hint.isEmpty()) {
        auto *hint = new QLabel(texts.hint, this);
        hint->setObjectName(u"hintLabel"_s);
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }
    layout->addLayout(m_form);

    auto *buttons = new QHBoxLayout;
    m_workButton->setObjectName(u"workButton"_s);
    auto *report = new QPushButton(u"Rapor Al"_s, this);
    report->setObjectName(u"reportButton"_s);
    m_closeButton->setObjectName(u"closeButton"_s);
    for (QPushButton *button : {m_workButton, report, m_closeButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_strip);
    m_status->setObjectName(u"statusLabel"_s);
    m_status->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_status);
    showStatus(texts.startStatus);

    connect(m_workButton, &QPushButton::clicked, this, &DeviceScreenFrame::startWork);
    connect(m_closeButton, &QPushButton::clicked, this, &DeviceScreenFrame::reject);

    QString error;
    if (!TerminalRegistry::load(parts.dm.database(), &m_terminals, &error))
        parts.dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
}

ChooserBox *DeviceScreenFrame::addTerminalBox(const QString &label, const QString &objectName)
{
    // Key column 1 puts the terminal's name into the box, not its number. The rows keep the order
    // of m_terminals, because chosenTerminal() uses the box's row as an index into that list.
    auto *box = new ChooserBox({u"Cihaz No"_s, u"Cihaz Adı"_s, u"IP Adresi"_s}, 1, this);
    box->setObjectName(objectName);
    QList<QStringList> rows;
    for (const RegistryRow &row : std::as_const(m_terminals))
        rows.append({QString::number(row.cihazNo), row.cihazAdi, row.ipAdres});
    box->setRows(rows);
    m_form->addRow(label, box);
    return box;
}

ChooserBox *DeviceScreenFrame::addPersonBox(const QString &objectName)
{
    // The first person box triggers the read, so a screen without one never runs it. The flag is
    // set after a failure too, which keeps a further box from repeating the message.
    if (!m_personsLoaded) {
        QString error;
        if (!loadPersonChoices(m_parts.dm.database(), &m_persons, &error))
            m_parts.dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        m_personsLoaded = true;
    }
    // Key column 0 makes the box's text the number in the first column, which is what screens pass
    // on through currentText().
    auto *box = new ChooserBox({u"Parmak İzi No"_s, u"Adı"_s, u"Soyadı"_s}, 0, this);
    box->setObjectName(objectName);
    box->setRows(m_persons);
    m_form->addRow(u"Kişi Seçiniz"_s, box);
    return box;
}

void DeviceScreenFrame::finish()
{
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"passwordEdit"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(u"lineedit-password-character: 42"_s); // "*"
    m_form->addRow(u"Şifre Onayı"_s, m_password);
    // Every box's label is its buddy, so the label's text is the box's accessible name.
    for (int row = 0; row < m_form->rowCount(); ++row) {
        auto *label = qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)->widget());
        QWidget *field = m_form->itemAt(row, QFormLayout::FieldRole)->widget();
        if (label && field)
            AccessibleNames::label(label, field);
    }
}

const RegistryRow *DeviceScreenFrame::chosenTerminal(const ChooserBox *box) const
{
    // The returned pointer leads into m_terminals, which is filled in the constructor alone, so it
    // holds as long as the dialog lives.
    const int row = box->chosenRow();
    return row >= 0 && row < m_terminals.size() ? &m_terminals.at(row) : nullptr;
}

DeviceWork DeviceScreenFrame::work()
{
    return DeviceWork{m_parts.dm.database(), m_parts.dm.settings(), m_parts.dialogs,
                      [this](const QString &text) { showStatus(text); }, m_strip->progress()};
}

void DeviceScreenFrame::reject()
{
    // A copy half done is seen through: the terminals hold what was written so far.
    if (!isWorking())
        QDialog::reject();
}

bool DeviceScreenFrame::isWorking() const
{
    return m_strip->isRunning();
}

void DeviceScreenFrame::startWork()
{
    if (isWorking())
        return;
    m_workButton->setEnabled(false);
    m_closeButton->setEnabled(false);
    m_strip->run([this](const Progress &) { doWork(); });
    m_workButton->setEnabled(true);
    m_closeButton->setEnabled(true);
}

void DeviceScreenFrame::showStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text);
}
