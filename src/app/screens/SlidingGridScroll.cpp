/*
 * Keeps a table view steady while its model's window of rows slides. Reaching the top asks the
 * model for the rows above, and the model's slidAtTop signal reports how many rows the scroll bar
 * must move by.
 */
#include "SlidingGridScroll.h"

#include "PassageTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

SlidingGridScroll::SlidingGridScroll(QTableView *view, PassageTableModel *model)
    : QObject(view)
    , m_view(view)
    , m_model(model)
{
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &SlidingGridScroll::atTop);
    connect(model, &PassageTableModel::slidAtTop, this, &SlidingGridScroll::keepInPlace);
    // The view must already have its model, since setModel() gives it a new selection model. -1
    // means no current row.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) { m_model->setKeptRow(now.isValid() ? now.row() : -1); });
}

void SlidingGridScroll::atTop(int value)
{
    if (value == m_view->verticalScrollBar()->minimum() && m_model->canFetchAbove())
        m_model->fetchAbove();
}

void SlidingGridScroll::keepInPlace(int rows)
{
    QScrollBar *bar = m_view->verticalScrollBar();
    // The bar counts rows or pixels: 3 rows move it by 3, or by 72 with sections 24 pixels high.
    const int step = m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                         ? 1
                         : m_view->verticalHeader()->defaultSectionSize();
    // The bar's range follows the rows later; it is widened now so the value is not cut to it.
    const int value = bar->value() + rows * step;
    if (value > bar->maximum())
        bar->setMaximum(value);
    bar->setValue(std::max(bar->minimum(), value));
}
