#pragma once

#include "GridIcons.h"
#include "RegistryRow.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

class DataModule;

// The terminal registry BAGLANTI as the main window shows it: name, address and connection
// state, the state painted lime for "Bağlandı" and red otherwise. The registry holds a handful
// of rows, so it is read whole. Once the polling side tells a row's live state, the grid shows
// that instead of the stored ACIKLAMA, which keeps "Bağlandı" from an earlier run.
class TerminalGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CihazAdi, IpAdres, Durumu, ColumnCount };

    explicit TerminalGridModel(DataModule &dm, QObject *parent = nullptr);

    // Reads the registry again. False, with the database's message in errorText(), on failure.
    bool reload();
    const QList<RegistryRow> &terminals() const { return m_terminals; }
    QString errorText() const { return m_error; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static bool isConnected(const QString &aciklama);

    // The row with this SIRA and family code (PASSWORD) shows `state` from now on, also after
    // reload().
    void setLiveState(int sira, const QString &familyCode, const QString &state);
    // What the grid shows as the row's state.
    QString stateOf(const RegistryRow &row) const;

private:
    DataModule &m_dm;
    GridIcons m_icons;
    QList<RegistryRow> m_terminals;
    QHash<QPair<int, QString>, QString> m_liveStates;
    QString m_error;
};
