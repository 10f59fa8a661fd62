#pragma once

#include "PickBox.h"

#include <QStringList>

// A pick box the operator may also type a key into. Choosing a row in the grid (mouse, or
// arrows and Enter) puts the row's key column into the box and moves the focus on; typing a key
// and leaving the box makes that row current as well.
class ChooserBox : public PickBox
{
    Q_OBJECT
public:
    ChooserBox(const QStringList &headers, int keyColumn, QWidget *parent = nullptr);

    // The row the box's text names, -1 when it names none (an empty box included).
    int chosenRow() const;
    // Where the focus goes once a row was chosen in the grid.
    void setNext(QWidget *next) { m_next = next; }

private:
    void takeTypedKey();

    QWidget *m_next = nullptr;
};
