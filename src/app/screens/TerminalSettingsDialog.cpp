#include "TerminalSettingsDialog.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "RecordCommandBar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;
using namespace FormFields;

namespace {
const auto kCaption = u"Cihaz Bağlantı Ayarları"_s;

} // namespace

TerminalSettingsDialog::TerminalSettingsDialog(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                   const TerminalFactories &terminals, QWidget *parent)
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
    m_reader = comboBox(u"readerCombo"_s, {u"Parmak İzi Okuyucu"_s, u"Kart Okuyucu"_s}, false,
                        page);
    m_ipAddress = lineEdit(u"ipAddressEdit"_s, 50, page);
    m_direction = comboBox(u"directionCombo"_s,
                           {u"Giriş"_s, u"Çıkış"_s, u"Giriş / Çıkış"_s, QString()}, false, page);

    auto *machineRow = new QHBoxLayout;
    machineRow->addWidget(m_machineNumber);
    machineRow->addWidget(m_family);
    machineRow->addWidget(m_sira);
    auto *form = new QFormLayout;
    form->addRow(u"Cihaz No"_s, machineRow);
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
    auto *side = new QVBoxLayout;
    side->addWidget(m_testButton);
    side->addWidget(m_removeAdminButton);
    side->addWidget(m_messages);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(form, 2);
    pageLayout->addLayout(side, 1);

    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(u"terminalGrid"_s);
    m_grid->setHorizontalHeaderLabels({u"Sıra"_s, u"Cihaz No"_s, u"Cihaz Adı"_s, u"Okuyucu"_s,
                                       u"Bağlantı Tipi"_s, u"İp Adres"_s});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_bar = new RecordCommandBar(dialogs, this);
    connect(m_bar, &RecordCommandBar::firstRequested, this, [this] { moveTo(0); });
    connect(m_bar, &RecordCommandBar::priorRequested, this, [this] { moveTo(m_index - 1); });
    connect(m_bar, &RecordCommandBar::nextRequested, this, [this] { moveTo(m_index + 1); });
    connect(m_bar, &RecordCommandBar::lastRequested, this,
            [this] { moveTo(m_logic->rows().count() - 1); });
    connect(m_bar, &RecordCommandBar::newRequested, this, &TerminalSettingsDialog::newRecord);
    connect(m_bar, &RecordCommandBar::saveRequested, this, &TerminalSettingsDialog::save);
    connect(m_bar, &RecordCommandBar::deleteRequested, this, &TerminalSettingsDialog::removeCurrent);
    connect(m_bar, &RecordCommandBar::exitRequested, this, &TerminalSettingsDialog::reject);
    connect(m_testButton, &QPushButton::clicked, this, &TerminalSettingsDialog::toggleTest);
    connect(m_removeAdminButton, &QPushButton::clicked, this, &TerminalSettingsDialog::removeAdministrators);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { moveTo(row); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(header);
    layout->addWidget(tabs);
    layout->addWidget(m_grid, 1);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    EnterAsTabFilter::install(this);
    resize(760, 560);
}

TerminalSettingsDialog::~TerminalSettingsDialog() = default;

void TerminalSettingsDialog::edit(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                    const TerminalFactories &terminals, QWidget *parent)
{
    TerminalSettingsDialog screen(std::move(db), settings, dialogs, terminals, parent);
    screen.exec();
}

void TerminalSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload(0);
}

void TerminalSettingsDialog::reload(int index)
{
    if (!m_logic->rows().reload())
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_logic->rows().errorText());
    RecordTable &rows = m_logic->rows();
    m_grid->setRowCount(rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        const QVariantMap row = rows.row(i);
        const QStringList cells{row.value(u"SIRA"_s).toString(),
                                row.value(u"MAKINENO"_s).toString(),
                                row.value(u"CIHAZADI"_s).toString(),
                                row.value(u"PORTNO"_s).toString(),
                                row.value(u"BAGTIP"_s).toString(),
                                row.value(u"IPADRES"_s).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    showRow(qBound(-1, index, rows.count() - 1));
}

void TerminalSettingsDialog::showRow(int index)
{
    if (index < 0 && m_logic->rows().count() > 0)
        index = 0;
    m_index = index;
    m_shown = m_logic->rows().row(index);
    m_machineNumber->setText(m_shown.value(u"MAKINENO"_s).toString());
    setComboText(m_family, m_shown.value(u"PASSWORD"_s).toString());
    m_sira->setText(m_shown.value(u"SIRA"_s).toString());
    m_deviceName->setText(m_shown.value(u"CIHAZADI"_s).toString());
    setComboText(m_connectionType, m_shown.value(u"BAGTIP"_s).toString());
    setComboText(m_reader, m_shown.value(u"PORTNO"_s).toString());
    m_ipAddress->setText(m_shown.value(u"IPADRES"_s).toString());
    setComboText(m_direction, m_shown.value(u"DURUMU"_s).toString());
    m_shown = editedValues(); // what the editors now hold counts as unchanged
    if (index >= 0)
        m_grid->selectRow(index);
    else
        m_grid->clearSelection();
    const bool hasRow = index >= 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_testButton, m_removeAdminButton,
                                                       m_bar->saveButton(),
                                                       m_bar->deleteButton()})
        w->setEnabled(hasRow);
    m_bar->setPosition(index, m_logic->rows().count());
}

QVariantMap TerminalSettingsDialog::editedValues() const
{
    return {{u"MAKINENO"_s, numberOrNull(m_machineNumber->text())},
            {u"PASSWORD"_s, textOrNull(m_family->currentText())},
            {u"SIRA"_s, numberOrNull(m_sira->text())},
            {u"CIHAZADI"_s, textOrNull(m_deviceName->text())},
            {u"BAGTIP"_s, textOrNull(m_connectionType->currentText())},
            {u"PORTNO"_s, textOrNull(m_reader->currentText())},
            {u"IPADRES"_s, textOrNull(m_ipAddress->text())},
            {u"DURUMU"_s, textOrNull(m_direction->currentText())}};
}

bool TerminalSettingsDialog::keepEdits()
{
    if (m_index < 0 || editedValues() == m_shown)
        return true;
    if (m_logic->rows().update(m_index, editedValues()))
        return true;
    m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_logic->rows().errorText());
    return false;
}

void TerminalSettingsDialog::reject()
{
    if (keepEdits())
        QDialog::reject();
}

void TerminalSettingsDialog::moveTo(int index)
{
    if (index < 0 || index >= m_logic->rows().count() || !keepEdits())
        return;
    reload(index);
}

void TerminalSettingsDialog::newRecord()
{
    if (!keepEdits())
        return;
    const int index = m_logic->newRecord();
    if (index < 0)
        return;
    reload(index);
    m_deviceName->setFocus();
}

void TerminalSettingsDialog::save()
{
    if (m_index >= 0 && m_logic->save(m_index, editedValues()))
        reload(m_index);
}

void TerminalSettingsDialog::removeCurrent()
{
    if (m_index >= 0 && m_logic->remove(m_index))
        reload(m_index);
}

void TerminalSettingsDialog::toggleTest()
{
    if (m_index < 0)
        return;
    const bool wasConnected = m_logic->isTestConnected();
    m_messages->clear();
    const QList<TerminalSettings::Message> lines = m_logic->toggleTest(m_index, editedValues());
    m_shown = editedValues();
    appendMessages(lines);
    if (wasConnected)
        m_testButton->setText(u"Connect"_s);
    else if (m_logic->isTestConnected())
        m_testButton->setText(u"Disconnect"_s);
}

void TerminalSettingsDialog::removeAdministrators()
{
    if (m_index < 0 || !keepEdits())
        return;
    appendMessages(m_logic->removeAdministrators(m_index));
}

void TerminalSettingsDialog::appendMessages(const QList<TerminalSettings::Message> &lines)
{
    for (const TerminalSettings::Message &line : lines) {
        m_messages->setTextColor(line.colour);
        m_messages->append(line.text);
        m_messages->setAlignment(Qt::AlignCenter);
    }
}
