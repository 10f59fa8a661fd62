/*
 * An editable combo box that drops down a table and shows one key column as its text. Picking a
 * row and typing its key end the same way: chosenRow() matches the text to a row, and
 * takeTypedKey() makes that row current when editing finishes.
 */
#include "ChooserBox.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

ChooserBox::ChooserBox(const QStringList &headers, int keyColumn, QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(0, int(headers.size()), this))
    , m_keyColumn(keyColumn)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Typed keys stay as typed: "1" must not grow into "12" on its way.
    setCompleter(nullptr);
    m_model->setHorizontalHeaderLabels(headers);
    setModel(m_model);
    setModelColumn(keyColumn);
    auto *grid = new QTableView(this);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    setView(grid);
    grid->setMinimumWidth(420);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this] {
        if (m_next)
            m_next->setFocus(Qt::OtherFocusReason);
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &ChooserBox::takeTypedKey);
}

void ChooserBox::setRows(const QList<QStringList> &rows)
{
    m_model->setRowCount(0);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &value : row) {
            auto *item = new QStandardItem(value);
            item->setEditable(false);
            items.append(item);
        }
        m_model->appendRow(items);
    }
    // Filling an empty combo box can make its first row current, so the choice is cleared after
    // loading.
    setCurrentIndex(-1);
}

int ChooserBox::chosenRow() const
{
    const QString text = currentText();
    if (text.isEmpty())
        return -1;
    // The text can have been edited since a row was picked, so the index counts only while both
    // agree. With duplicate keys this keeps the picked row, where findText would return the first.
    if (currentIndex() >= 0 && itemText(currentIndex()) == text)
        return currentIndex();
    return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void ChooserBox::takeTypedKey()
{
    const int row = chosenRow();
    // An unknown key changes nothing, so the typed text stays in the box.
    if (row >= 0 && row != currentIndex())
        setCurrentIndex(row);
}
