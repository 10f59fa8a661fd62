/*
 * Shows the first rows of a table and lets the operator pick, for each box of the given import
 * kind, the column that fills it. The constructor builds the preview and one combo box per box,
 * preselected from the initial map. Toggling the header check runs showPreview again, which moves
 * the preview down or up by one row. The choices live in the widgets alone: map() and
 * firstRowIsHeader() read them back when called. The table is held by reference, so it must
 * outlive the dialog.
 */
#include "ImportFileMappingDialog.h"
#include "GridColumns.h"
#include "WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ImportFileMappingDialog::ImportFileMappingDialog(const ImportTable &table, ImportKind kind,
                                                 const ImportMapping::Map &initial,
                                                 bool firstRowIsHeader, QWidget *parent)
    : QDialog(parent)
    , m_table(table)
{
    setWindowTitle(u"Dosyadan Al"_s);
    // Rows may differ in length, so the widest one sets the column count: rows of 3, 5 and 4 cells
    // give 5 columns, and an empty table gives 0.
    int columns = 0;
    for (const QList<ImportCell> &row : table)
        columns = qMax(columns, int(row.size()));

    auto *previewLabel = new QLabel(u"Dosyanın ilk satırları"_s, this);
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(u"previewTable"_s);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setColumnCount(columns);
    previewLabel->setBuddy(m_preview);
    QStringList columnNames;
    for (int c = 0; c < columns; ++c)
        columnNames << importColumnName(c);
    m_preview->setHorizontalHeaderLabels(columnNames);
    fitColumnsToTexts(m_preview);

    m_header = new QCheckBox(u"İlk satır sütun başlıklarıdır"_s, this);
    m_header->setObjectName(u"headerRowCheck"_s);
    m_header->setChecked(firstRowIsHeader);

    auto *form = new QFormLayout;
    for (const ImportBoxSpec &spec : ImportBoxes::of(kind)) {
        auto *chooser = new QComboBox(this);
        chooser->setObjectName(spec.key + u"Column"_s);
        chooser->addItem(u"(boş bırak)"_s);
        // The captions come from row 0 whether or not the header check is ticked, and toggling it
        // later does not rebuild them. Both values go into a single arg() call, so a "%1" inside a
        // cell's text is not replaced.
        for (int c = 0; c < columns; ++c) {
            const QString caption = importCellLine(table, 0, c);
            chooser->addItem(caption.isEmpty() ? columnNames.at(c)
                                               : u"%1: %2"_s.arg(columnNames.at(c), caption));
        }
        // Item 0 is the empty choice, so column c sits at item c + 1: a box mapped to column 2
        // selects item 3, and an unmapped box gets -1 + 1 = 0.
        chooser->setCurrentIndex(initial.value(spec.box, -1) + 1);
        form->addRow(spec.caption, chooser);
        m_choosers.insert(spec.box, chooser);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *fill = buttons->addButton(u"Kutulara Aktar"_s, QDialogButtonBox::AcceptRole);
    fill->setObjectName(u"fillButton"_s);
    buttons->addButton(u"Vazgeç"_s, QDialogButtonBox::RejectRole)->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_header, &QCheckBox::toggled, this, &ImportFileMappingDialog::showPreview);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(previewLabel);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_header);
    layout->addLayout(form);
    layout->addWidget(buttons);
    showPreview();
    // Room for the file's columns side by side and every box's chooser below them.
    resizeWithinScreen(this, {1000, 720});
}

void ImportFileMappingDialog::showPreview()
{
    // With a header row, 4 table rows leave min(10, 3) = 3 to show. An empty table would give -1,
    // which the inner qMax raises to 0.
    const qsizetype first = firstRowIsHeader() ? 1 : 0;
    const int rows = int(qMin<qsizetype>(PreviewRows, qMax<qsizetype>(0, m_table.size() - first)));
    m_preview->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_preview->columnCount(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(importCellLine(m_table, r + first, c)));
    }
    // Row labels count the table's rows from 1, header included, so the first preview row is
    // labelled 2 when the header is skipped.
    m_preview->setVerticalHeaderLabels([&] {
        QStringList numbers;
        for (int r = 0; r < rows; ++r)
            numbers << QString::number(r + first + 1);
        return numbers;
    }());
}

ImportMapping::Map ImportFileMappingDialog::map() const
{
    ImportMapping::Map map;
    // A box left at item 0 gets no entry at all rather than a -1, and item 3 becomes column 2. Two
    // boxes may name the same column.
    for (auto it = m_choosers.cbegin(); it != m_choosers.cend(); ++it) {
        if ((*it)->currentIndex() > 0)
            map.insert(it.key(), (*it)->currentIndex() - 1);
    }
    return map;
}

bool ImportFileMappingDialog::firstRowIsHeader() const
{
    return m_header->isChecked();
}
