#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>

class QStandardItemModel;

// A box with a drop-down grid under it. Choosing a row in the grid (mouse, or arrows and Enter)
// puts the row's key column into the box and moves the focus on; typing a key and leaving the
// box makes that row current as well.
class ChooserBox : public QComboBox
{
    Q_OBJECT
public:
    ChooserBox(const QStringList &headers, int keyColumn, QWidget *parent = nullptr);

    void setRows(const QList<QStringList> &rows);
    // The row the box's text names, -1 when it names none (an empty box included).
    int chosenRow() const;
    // Where the focus goes once a row was chosen in the grid.
    void setNext(QWidget *next) { m_next = next; }

private:
    void takeTypedKey();

    QStandardItemModel *m_model;
    int m_keyColumn;
    QWidget *m_next = nullptr;
};
