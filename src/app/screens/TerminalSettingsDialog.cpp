#include "TerminalSettingsDialog.h"

#include "AccessibleNames.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "PassageTexts.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "WindowSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;
using namespace FormFields;

namespace {
const auto kCaption = u"Cihaz Bağlantı Ayarları"_s;

} // namespace

TerminalSettingsDialog::TerminalSettingsDialog(QSqlDatabase db, const AppSettings &settings,
                                               Dialogs &dialogs, const TerminalFactories &terminals,
                                               QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_testControl(terminals.zk())
    , m_adminControl(terminals.zk())
    , m_smackBio(terminals.smackBio())
    , m_logic(std::make_unique<TerminalSettings>(std::move(db), settings, dialogs, *m_testControl,
                                                 *m_adminControl, *m_smackBio))
{
    setWindowTitle(kCaption);
    auto *header = new QLabel(u"ZkSoftware - SmackBio Cihaz Uyumlu"_s, this);
    header->setObjectName(u"headerLabel"_s);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSize(headerFont.pointSize() + 3);
    header->setFont(headerFont);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"Cihaz Bilgileri"_s);

    auto *numbers = new QIntValidator(0, std::numeric_limits<int>::max(), this);
    m_machineNumber = lineEdit(u"machineNumberEdit"_s, 10, page);
    m_machineNumber->setValidator(numbers);
    m_family = comboBox(u"familyCombo"_s, {u"ZKSOFTWARE"_s, u"SMACKBIO"_s}, true, page);
    m_family->lineEdit()->setMaxLength(50);
    m_sira = lineEdit(u"siraEdit"_s, 10, page);
    m_sira->setValidator(numbers);
    m_sira->setMaximumWidth(50);
    m_deviceName = lineEdit(u"deviceNameEdit"_s, 120, page);
    m_connectionType = comboBox(u"connectionTypeCombo"_s,
                                {u"Ethernet"_s, u"Comm Port"_s, QString()}, false, page);
    m_reader = comboBox(u"readerCombo"_s, {u"Parmak İzi Okuyucu"_s, u"Kart Okuyucu"_s}, false, page);
    m_ipAddress = lineEdit(u"ipAddressEdit"_s, 50, page);
    m_direction = comboBox(u"directionCombo"_s, PassageTexts::terminalDirections(), false, page);

    auto *machineRow = new QHBoxLayout;
    machineRow->addWidget(m_machineNumber);
    machineRow->addWidget(m_family);
    machineRow->addWidget(m_sira);
    auto *form = new QFormLayout;
    // The family box has no caption of its own: it is known by its row's. The small box is the
    // grid's "Sıra".
    AccessibleNames::addRow(form, u"Cihaz No"_s, {m_machineNumber, m_family}, machineRow);
    AccessibleNames::name(m_sira, u"Sıra"_s);
    form->addRow(u"Cihaz Adı"_s, m_deviceName);
    form->addRow(u"Bağlantı Tipi"_s, m_connectionType);
    form->addRow(u"Okuyucu"_s, m_reader);
    form->addRow(u"İp Adresi"_s, m_ipAddress);
    form->addRow(u"İşlem Durumu"_s, m_direction);

    m_testButton = new QPushButton(u"Bağlantıyı Test Et"_s, page);
    m_testButton->setObjectName(u"testButton"_s);
    m_removeAdminButton = new QPushButton(u"Yöneticiyi Kaldır"_s, page);
    m_removeAdminButton->setObjectName(u"removeAdminButton"_s);
    m_messages = new QTextEdit(page);
    m_messages->setObjectName(u"messageEdit"_s);
    m_messages->setReadOnly(true);
    m_messages->setMaximumHeight(80);
    AccessibleNames::name(m_messages, u"Mesajlar"_s);
    auto *side = new QVBoxLayout;
    m_side = side;
    side->addWidget(m_testButton);
    side->addWidget(m_removeAdminButton);
    side->addWidget(m_messages);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(form, 2);
    pageLayout->addLayout(side, 1);

    m_grid = new QTableView(this);
    m_grid->setObjectName(u"terminalGrid"_s);
    AccessibleNames::name(m_grid, u"Cihazlar"_s);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_bar = new RecordCommandBar(this);
    RecordScreen &records = m_logic->records();
    m_form = new RecordForm(records, m_bar, dialogs, this);
    m_form->addNumber(m_machineNumber, u"MAKINENO"_s);
    m_form->addChoice(m_family, u"PASSWORD"_s);
    m_form->addNumber(m_sira, u"SIRA"_s);
    m_form->addText(m_deviceName, u"CIHAZADI"_s);
    m_form->addChoice(m_connectionType, u"BAGTIP"_s);
    m_form->addChoice(m_reader, u"PORTNO"_s);
    m_form->addText(m_ipAddress, u"IPADRES"_s);
    m_form->addChoice(m_direction, u"DURUMU"_s);
    m_form->setGrid(m_grid, {{u"Sıra"_s, u"SIRA"_s},
                             {u"Cihaz No"_s, u"MAKINENO"_s},
                             {u"Cihaz Adı"_s, u"CIHAZADI"_s},
                             {u"Okuyucu"_s, u"PORTNO"_s},
                             {u"Bağlantı Tipi"_s, u"BAGTIP"_s},
                             {u"İp Adres"_s, u"IPADRES"_s}});
    m_form->enableWithRow(m_testButton);
    m_form->enableWithRow(m_removeAdminButton);
    connect(&records, &RecordScreen::newRowStarted, m_deviceName, qOverload<>(&QWidget::setFocus));
    connect(m_bar, &RecordCommandBar::exitRequested, this, &TerminalSettingsDialog::reject);
    connect(m_testButton, &QPushButton::clicked, this, &TerminalSettingsDialog::toggleTest);
    connect(m_removeAdminButton, &QPushButton::clicked, this,
            &TerminalSettingsDialog::removeAdministrators);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(header);
    layout->addWidget(tabs);
    layout->addWidget(m_grid, 1);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {760, 560});
}

TerminalSettingsDialog::~TerminalSettingsDialog() = default;

// The health page is opened only after exec() has returned, so the two modal screens are never on
// display together. An empty openHealthPage leaves the button out.
void TerminalSettingsDialog::edit(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                                  const TerminalFactories &terminals, QWidget *parent,
                                  const std::function<void()> &openHealthPage)
{
    TerminalSettingsDialog screen(std::move(db), settings, dialogs, terminals, parent);
    if (openHealthPage)
        screen.addHealthPageButton();
    screen.exec();
    if (screen.m_healthPageAsked && openHealthPage)
        openHealthPage();
}

void TerminalSettingsDialog::addHealthPageButton()
{
    auto *button = new QPushButton(u"Cihaz Durumu"_s);
    button->setObjectName(u"healthPageButton"_s);
    button->setAutoDefault(false);
    // Index 2 lies after the test and remove buttons, at 0 and 1, and before the message box.
    m_side->insertWidget(2, button);
    // reject() may or may not close the screen, so the flag is settled by the visibility
    // afterwards: closed gives true and edit() opens the health page; still open gives false, so a
    // later ordinary exit does not open it.
    connect(button, &QPushButton::clicked, this, [this] {
        m_healthPageAsked = true;
        reject();
        // Unsaved edits the operator chose to keep leave the screen open.
        m_healthPageAsked = !isVisible();
    });
}

// Loading waits until here, when all fields, the grid and the signals are connected. Every further
// show event reloads the records again.
void TerminalSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_logic->records().reload();
}

// When leave() returns false the dialog simply stays visible, which the health page button relies
// on to see that closing was declined.
void TerminalSettingsDialog::reject()
{
    if (m_logic->records().leave())
        QDialog::reject();
}

void TerminalSettingsDialog::toggleTest()
{
    // Has to be read before toggleTest(), which changes it. Connected before the call gives the
    // caption "Connect"; not connected before but connected after gives "Disconnect"; a failed
    // attempt leaves the caption as it was.
    const bool wasConnected = m_logic->isTestConnected();
    m_messages->clear();
    appendMessages(m_logic->toggleTest());
    if (wasConnected)
        m_testButton->setText(u"Connect"_s);
    else if (m_logic->isTestConnected())
        m_testButton->setText(u"Disconnect"_s);
}

// Unlike toggleTest(), this does not clear the box first, so its lines follow those already there.
void TerminalSettingsDialog::removeAdministrators()
{
    appendMessages(m_logic->removeAdministrators());
}

void TerminalSettingsDialog::appendMessages(const QList<TerminalSettings::Message> &lines)
{
    for (const TerminalSettings::Message &line : lines) {
        // The order matters: append() gives the new paragraph the current text format, so the
        // colour is set before it, while the alignment applies to the current paragraph and comes
        // after.
        m_messages->setTextColor(line.colour);
        m_messages->append(line.text);
        m_messages->setAlignment(Qt::AlignCenter);
    }
}
