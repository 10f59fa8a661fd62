#pragma once

#include "SmsRecipients.h"

#include <QAbstractTableModel>

// The recipient grid of the bulk SMS screen over TEMPSMS: a tick, "Üye No", "Adı", "Soyadı" and
// "Cep Tel". The tick is the only editable cell; each change is stored at once.
class RecipientListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Tick, UyeNo, Ad, Soyad, CepTel, ColumnCount };

    explicit RecipientListModel(QSqlDatabase db, QObject *parent = nullptr);

    // Reads the rows again; false with the database's message in `error`.
    bool reload(QString *error);
    // Ticks or unticks a row, storing it first; false with the database's message in `error`.
    bool setTicked(int row, bool ticked, QString *error);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A tick could not be stored; the text says why in Turkish.
    void writeFailed(const QString &text);

private:
    QSqlDatabase m_db;
    QList<SmsRecipients::Row> m_rows;
};
