#pragma once

#include "RegisterQuickSearch.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>

// The register's search list ("No", "Adı", "Soyadı"): the persons the typed text finds, read a
// screenful at a time as the list scrolls, so a keystroke on twenty thousand persons reads only
// what shows.
class RegisterSearchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RegisterSearchModel(QSqlDatabase db, QObject *parent = nullptr);

    // Starts the list again for `typed`; false with the database's message in `error`.
    bool search(const QString &typed, QString *error = nullptr);
    QVariant siraAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<RegisterPerson> page(int skip, QString *error) const;

    QSqlDatabase m_db;
    QString m_typed;
    QList<RegisterPerson> m_persons;
    bool m_complete = true;
};
