#pragma once

#include <QStyledItemDelegate>

// A tick cell that a left click anywhere inside turns, not only on its small box: the cell holds
// nothing else, and a click in its middle is what a person or a desktop test tool aims at.
class WholeCellTick : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
