/*
 * Feeds a table view from the terminal registry, with live connection states laid over the stored
 * ones. reload() replaces the rows as a whole, setLiveState() fills a separate map keyed by SIRA
 * and family code, and data() brings the two together through stateOf() for text, icon and colour.
 */
#include "TerminalGridModel.h"

#include "DataModule.h"
#include "TerminalRegistry.h"

#include <QBrush>

using namespace Qt::StringLiterals;

TerminalGridModel::TerminalGridModel(DataModule &dm, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dm(dm)
{
}

bool TerminalGridModel::isConnected(const QString &aciklama)
{
    return aciklama == u"Bağlandı"_s;
}

// The state is stored even when no row matches, so a row loaded later picks it up. It is stored
// before the signal because views read data() again in response.
void TerminalGridModel::setLiveState(int sira, const QString &familyCode, const QString &state)
{
    m_liveStates.insert({sira, familyCode}, state);
    for (int i = 0; i < m_terminals.size(); ++i) {
        if (m_terminals[i].sira == sira && m_terminals[i].password == familyCode)
            emit dataChanged(index(i, Durumu), index(i, Durumu));
    }
}

// An unread slot wins over a live state, and a live state over the stored ACIKLAMA.
QString TerminalGridModel::stateOf(const RegistryRow &row) const
{
    // Said rather than left looking idle: its records stay on it.
    if (TerminalRegistry::isUnreadSlot(row))
        return u"Okunmuyor"_s;
    return m_liveStates.value({row.sira, row.password}, row.aciklama);
}

// Loads into a local list first, so a failed read leaves the shown rows untouched.
bool TerminalGridModel::reload()
{
    QList<RegistryRow> terminals;
    if (!TerminalRegistry::load(m_dm.database(), &terminals, &m_error))
        return false;
    beginResetModel();
    m_terminals = std::move(terminals);
    endResetModel();
    m_error.clear();
    return true;
}

int TerminalGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_terminals.size());
}

int TerminalGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TerminalGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_terminals.size())
        return QVariant();
    const RegistryRow &t = m_terminals.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case CihazAdi:
            return t.cihazAdi;
        case IpAdres:
            return t.ipAdres;
        case Durumu:
            return stateOf(t);
        default:
            return QVariant();
        }
    }
    if (index.column() != Durumu)
        return QVariant();
    // Icon and colour follow the shown state, so an unread slot is red even if its stored text
    // says "Bağlandı".
    const bool connected = isConnected(stateOf(t));
    if (role == Qt::DecorationRole)
        return m_icons.connection(connected);
    if (role == Qt::BackgroundRole)
        return QBrush(connected ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return QVariant();
}

QVariant TerminalGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CihazAdi:
        return u"Cihaz Adı"_s;
    case IpAdres:
        return u"Bağlantı IP"_s;
    case Durumu:
        return u"Durumu"_s;
    default:
        return QVariant();
    }
}
