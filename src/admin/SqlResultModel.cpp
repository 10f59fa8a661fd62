/*
 * Keeps the rows a query has delivered so far and serves them to a view, asking for further pages
 * through a callback. m_more says that rows may remain, m_waiting that a page was asked for and
 * has not come. fetchMore() raises the waiting flag and append() lowers it, so one page at most is
 * outstanding.
 */
#include "SqlResultModel.h"

#include "DisplayFormats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace Qt::StringLiterals;

SqlResultModel::SqlResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SqlResultModel::start(const QStringList &columns)
{
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    m_more = true;
    m_waiting = false;
    endResetModel();
}

void SqlResultModel::clear()
{
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    m_more = false;
    m_waiting = false;
    endResetModel();
}

void SqlResultModel::append(const QList<QVariantList> &rows, bool atEnd)
{
    // Lowered before the return for an empty page; otherwise an empty page would block every later
    // request.
    m_waiting = false;
    if (atEnd)
        m_more = false;
    if (rows.isEmpty())
        return;
    // Qt takes the first and last new row, both inclusive: with 200 rows held and 50 arriving, 200
    // and 249.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void SqlResultModel::stopReading()
{
    m_more = false;
    m_waiting = false;
}

int SqlResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SqlResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SqlResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const QVariantList &row = m_rows.at(index.row());
    return index.column() < row.size() ? DisplayFormats::valueText(row.at(index.column()))
                                       : QString();
}

QVariant SqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_columns.size() ? QVariant(m_columns.at(section)) : QVariant();
}

bool SqlResultModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more && !m_waiting;
}

void SqlResultModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent) || !m_request)
        return;
    // Raised before the call, because a request that answers at once through append() would
    // otherwise leave the flag up for good.
    m_waiting = true;
    m_request();
}
