#include "GridColumns.h"

#include <QHeaderView>
#include <QTableView>

void fitColumnsToTexts(QTableView *view)
{
    view->setWordWrap(false);
    QHeaderView *head = view->horizontalHeader();
    // A big grid measures a few hundred rows, not all of them, on every change.
    head->setResizeContentsPrecision(200);
    head->setSectionResizeMode(QHeaderView::ResizeToContents);
    head->setStretchLastSection(true);
}
