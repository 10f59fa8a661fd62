/*
 * Serves a table view from a register held in memory. A search stores the places of the matching
 * persons, and the row count covers only the part shown so far, which grows as the view asks for
 * more. Those places point into the register, so a search has to follow each read before the rows
 * are used again.
 */
#include "RegisterSearchModel.h"

#include "DbRules.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kScreenful = 100;
}

RegisterSearchModel::RegisterSearchModel(QSqlDatabase db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
{
}

bool RegisterSearchModel::readRegister(QString *error)
{
    return m_register.read(m_db, error);
}

bool RegisterSearchModel::readPerson(const QVariant &sira, QString *error)
{
    return m_register.readPerson(m_db, sira, error);
}

void RegisterSearchModel::search(const QString &typed)
{
    beginResetModel();
    m_typed = typed;
    m_found = m_register.find(typed);
    m_shown = int(std::min<qsizetype>(m_found.size(), kScreenful));
    endResetModel();
}

// A row outside the shown part, such as -1 for no selection, gives an invalid value.
QVariant RegisterSearchModel::siraAt(int row) const
{
    return row >= 0 && row < m_shown ? m_register.person(m_found.at(row)).sira : QVariant();
}

int RegisterSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int RegisterSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant RegisterSearchModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shown)
        return {};
    const RegisterPerson &person = m_register.person(m_found.at(index.row()));
    switch (index.column()) {
    case 0:
        return DbRules::wholeNumberText(person.kartNo);
    case 1:
        return person.adi;
    default:
        return person.soyadi;
    }
}

QVariant RegisterSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headers{u"No"_s, u"Adı"_s, u"Soyadı"_s};
    return headers.value(section);
}

// The view asks this as it scrolls, and fetchMore extends the list while matches remain.
bool RegisterSearchModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_shown < m_found.size();
}

void RegisterSearchModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The last step may be shorter: 250 matches show as 100, 200, then 250. The range announced
    // below includes its last row, hence the -1.
    const int more = int(std::min<qsizetype>(m_found.size() - m_shown, kScreenful));
    beginInsertRows({}, m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}
