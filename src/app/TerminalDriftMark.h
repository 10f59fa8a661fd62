#pragma once

#include "TerminalGridModel.h"

#include <QIdentityProxyModel>

class TerminalHealthStats;

// The main window's terminal grid with a mark on every terminal whose clock was last found to
// drift more than a minute: "⚠ " before its name and a tooltip that says by how much. Rows that
// do not drift show exactly what the grid shows.
class TerminalDriftMark : public QIdentityProxyModel
{
    Q_OBJECT
public:
    TerminalDriftMark(TerminalGridModel &grid, const TerminalHealthStats &stats,
                      QObject *parent = nullptr);

    // The drifts changed (the health page read or set clocks).
    void refresh();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    TerminalGridModel &m_grid;
    const TerminalHealthStats &m_stats;
};
