/*
 * Feeds a view with a record screen's rows as a read-only table. Each rowsChanged signal makes the
 * model copy the rows again inside a reset, and cells and headings are then answered from that
 * copy and the column list alone.
 */
#include "RecordGridModel.h"

#include "RecordScreen.h"

RecordGridModel::RecordGridModel(RecordScreen &records, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_records(records)
    , m_columns(std::move(columns))
{
    connect(&records, &RecordScreen::rowsChanged, this, &RecordGridModel::takeRows);
    // The signal only reports later changes, so rows the screen has already loaded are taken here.
    takeRows();
}

void RecordGridModel::takeRows()
{
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < m_records.count(); ++i)
        m_rows.append(m_records.row(i));
    endResetModel();
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Column &column = m_columns[index.column()];
    // A column without an alignment falls through to the empty answer below, which leaves the
    // choice to the view.
    if (role == Qt::TextAlignmentRole && column.alignment)
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    const QVariant value = m_rows[index.row()].value(column.column);
    if (role == Qt::DecorationRole && column.decoration)
        return column.decoration(value);
    if (role != Qt::DisplayRole)
        return {};
    // The decoration and the format both get the raw stored value, never each other's result.
    return column.format ? QVariant(column.format(value)) : value;
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= m_columns.size())
        return {};
    return m_columns[section].header;
}
