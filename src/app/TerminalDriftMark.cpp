/*
 * Overlays a drift warning on the terminal grid without changing the grid model itself. data()
 * takes the grid's own answer first and replaces it for the name text and the tooltip, once the
 * row has a control and its figures drift. Those figures live outside the source model, so
 * refresh() must be called to make views ask again.
 */
#include "TerminalDriftMark.h"

#include "TerminalHealth.h"
#include "TerminalHealthModel.h"

using namespace Qt::StringLiterals;

TerminalDriftMark::TerminalDriftMark(TerminalGridModel &grid, const TerminalHealthStats &stats,
                                     QObject *parent)
    : QIdentityProxyModel(parent)
    , m_grid(grid)
    , m_stats(stats)
{
    setSourceModel(&grid);
}

void TerminalDriftMark::refresh()
{
    // An empty grid has no valid corner indexes to announce.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant TerminalDriftMark::data(const QModelIndex &index, int role) const
{
    const QVariant shown = QIdentityProxyModel::data(index, role);
    // The proxy row indexes the grid's list directly, which holds because an identity proxy keeps
    // row numbers.
    if (!index.isValid() || index.row() >= m_grid.terminals().size()
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return shown;
    const RegistryRow &terminal = m_grid.terminals().at(index.row());
    const auto control = TerminalHealth::controlOf(terminal);
    if (!control)
        return shown;
    const TerminalHealthStats::Figures figures = m_stats.figures(*control, terminal.sira);
    if (!TerminalHealth::drifts(figures))
        return shown;
    if (role == Qt::ToolTipRole)
        return TerminalHealthModel::driftWarning(figures);
    if (index.column() == TerminalGridModel::CihazAdi)
        return u"⚠ "_s + shown.toString();
    return shown;
}
