#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>

class QStandardItemModel;

// A choice box with a grid under it: the drop-down shows each row's columns side by side under
// the column heads, and the box shows the row's key column. The drop-down is a list, not a
// table: its texts are list items that screen readers and desktop test tools pick by name,
// where a table's are cells.
class PickBox : public QComboBox
{
    Q_OBJECT
public:
    PickBox(const QStringList &heads, int keyColumn, QWidget *parent = nullptr);

    // Replaces the rows, each a list of column texts; no row is current afterwards.
    void setRows(const QList<QStringList> &rows);

private:
    QStandardItemModel *m_rows;
};
