#pragma once

#include <QObject>

class PassageTableModel;
class QTableView;

// Lets the passage grid's window of rows slide: at the top of the grid the newer rows it forgot
// are read back, and whenever rows are added or forgotten above the ones shown while scrolling,
// the grid keeps showing the same rows. The current row is never forgotten.
class SlidingGridScroll : public QObject
{
    Q_OBJECT
public:
    SlidingGridScroll(QTableView *view, PassageTableModel *model);

private:
    void atTop(int value);
    void keepInPlace(int rows);

    QTableView *m_view;
    PassageTableModel *m_model;
};
