#include "GridColumns.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void fitColumnsToTexts(QTableView *view)
{
    view->setWordWrap(false);
    QHeaderView *head = view->horizontalHeader();
    // A big grid measures a few hundred rows, not all of them, on every change.
    head->setResizeContentsPrecision(200);
    head->setSectionResizeMode(QHeaderView::ResizeToContents);
    head->setStretchLastSection(true);
}

void widenColumnsForRows(QTableView *view, const QList<int> &rows)
{
    QHeaderView *header = view->horizontalHeader();
    const QAbstractItemModel *model = view->model();
    if (!model || rows.isEmpty())
        return;
    const int stretched = header->logicalIndex(header->count() - 1);
    const int gridLine = view->showGrid() ? 1 : 0; // as sizing to contents counts it
    for (int column = 0; column < model->columnCount(); ++column) {
        if (column == stretched || header->isSectionHidden(column))
            continue;
        int width = header->sectionSize(column);
        for (int row : rows)
            width = std::max(width,
                             view->sizeHintForIndex(model->index(row, column)).width() + gridLine);
        if (width > header->sectionSize(column))
            header->resizeSection(column, width);
    }
}
