/*
 * Serves a three-column table of persons to a view and grows it on demand. A search replaces the
 * rows with the first screenful, then the view asks canFetchMore and calls fetchMore for the next.
 * The number of rows held doubles as the count to skip, so rows must only be appended between
 * searches, and m_typed must stay the text they were found with.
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

QList<RegisterPerson> RegisterSearchModel::page(int skip, QString *error) const
{
    // A failed read becomes an empty list here, so callers must look at the error text to tell it
    // from no matches.
    return RegisterQuickSearch::find(m_db, m_typed, error, skip, kScreenful)
        .value_or(QList<RegisterPerson>());
}

bool RegisterSearchModel::search(const QString &typed, QString *error)
{
    // Collected locally because the result depends on it even when the caller passes no error
    // pointer.
    QString problem;
    beginResetModel();
    m_typed = typed;
    m_persons = page(0, &problem);
    // A short screenful means the end was reached. With exactly 100 matches this stays false, and
    // the next fetch returns nothing and settles it.
    m_complete = m_persons.size() < kScreenful;
    endResetModel();
    if (error)
        *error = problem;
    return problem.isEmpty();
}

QVariant RegisterSearchModel::siraAt(int row) const
{
    // A row out of range, such as -1 for no selection, gives an invalid QVariant.
    return row >= 0 && row < m_persons.size() ? m_persons[row].sira : QVariant();
}

int RegisterSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_persons.size());
}

int RegisterSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant RegisterSearchModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_persons.size())
        return {};
    const RegisterPerson &person = m_persons[index.row()];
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

bool RegisterSearchModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_complete;
}

void RegisterSearchModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_complete)
        return;
    QString error;
    const QList<RegisterPerson> more = page(int(m_persons.size()), &error);
    // A failed read also ends the fetching until the next search, otherwise the view would keep
    // asking.
    m_complete = !error.isEmpty() || more.size() < kScreenful;
    if (more.isEmpty())
        return;
    // The last row is inclusive: with 100 rows held and 30 more read, the range is 100 to 129.
    beginInsertRows({}, int(m_persons.size()), int(m_persons.size() + more.size() - 1));
    m_persons += more;
    endInsertRows();
}
