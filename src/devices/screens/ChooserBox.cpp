#include "ChooserBox.h"

#include <QAbstractItemView>
#include <QLineEdit>

ChooserBox::ChooserBox(const QStringList &headers, int keyColumn, QWidget *parent)
    : PickBox(headers, keyColumn, parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Typed keys stay as typed: "1" must not grow into "12" on its way.
    setCompleter(nullptr);
    view()->setMinimumWidth(420);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this] {
        if (m_next)
            m_next->setFocus(Qt::OtherFocusReason);
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &ChooserBox::takeTypedKey);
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
