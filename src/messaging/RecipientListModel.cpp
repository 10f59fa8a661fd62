/*
 * Serves a table view from a copy of the TEMPSMS rows held in memory, which is empty until
 * reload() has run. A click on a tick goes through setData() to setTicked(), which writes to the
 * database before it touches the copy. A failed write therefore leaves the old tick on the grid,
 * and its reason goes out as writeFailed().
 */
#include "RecipientListModel.h"

using namespace Qt::StringLiterals;

RecipientListModel::RecipientListModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
{
}

bool RecipientListModel::reload(QString *error)
{
    QList<SmsRecipients::Row> rows;
    const bool ok = SmsRecipients::read(m_db, &rows, error);
    beginResetModel();
    // A failed read empties the grid instead of keeping rows that may no longer match the table.
    m_rows = ok ? rows : QList<SmsRecipients::Row>();
    endResetModel();
    return ok;
}

bool RecipientListModel::setTicked(int row, bool ticked, QString *error)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    // The stored row is found by its SIRA, not by its place in the grid.
    if (!SmsRecipients::setTicked(m_db, m_rows[row].sira, ticked, error))
        return false;
    m_rows[row].ticked = ticked;
    emit dataChanged(index(row, Tick), index(row, Tick), {Qt::CheckStateRole});
    return true;
}

int RecipientListModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows; the same holds for the
    // columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecipientListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecipientListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SmsRecipients::Row &row = m_rows.at(index.row());
    // The tick column answers for the check state alone, so no text appears beside the box.
    if (index.column() == Tick)
        return role == Qt::CheckStateRole ? QVariant(row.ticked ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case UyeNo:
        return row.uyeNo;
    case Ad:
        return row.ad;
    case Soyad:
        return row.soyad;
    case CepTel:
        return row.cepTel;
    default:
        return {};
    }
}

QVariant RecipientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the Column enum, since the section number is the index here.
    static const QStringList headers{u"Gönderilsin"_s, u"Üye No"_s, u"Adı"_s, u"Soyadı"_s,
                                     u"Cep Tel"_s};
    return headers.value(section);
}

Qt::ItemFlags RecipientListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool RecipientListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    QString error;
    if (setTicked(index.row(), value.toInt() == Qt::Checked, &error))
        return true;
    // The text stays empty when setTicked() turns down a row number outside the list, and then
    // there is nothing to report.
    if (!error.isEmpty())
        emit writeFailed(error);
    return false;
}
