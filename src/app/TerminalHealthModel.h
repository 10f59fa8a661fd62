#pragma once

#include "TerminalHealth.h"

#include <QAbstractTableModel>
#include <QList>

// The terminal health page's table: per registry row its link state, last contact, records read
// today, time of the last record and clock drift; a row whose clock drifts more than a minute
// is painted and says so in its tooltip.
class TerminalHealthModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CihazAdi, Baglanti, SonTemas, BugunOkunan, SonKayit, SaatFarki, ColumnCount };

    TerminalHealthModel(TerminalHealth &health, QList<RegistryRow> registry,
                        QObject *parent = nullptr);

    // The figures again, after a clock read or a tick.
    void refresh();
    const RegistryRow &terminalAt(int row) const { return m_rows.at(row).terminal; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "75 sn ileri", "3 sn geri", "yok" (on time), "-" (not read); shared with the grid's mark.
    static QString driftText(const TerminalHealthStats::Figures &figures);
    static QString driftWarning(const TerminalHealthStats::Figures &figures);

private:
    TerminalHealth &m_health;
    QList<RegistryRow> m_registry;
    QList<TerminalHealth::Row> m_rows;
};
