#pragma once

#include "RegisterQuickSearch.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>

// The register's search list ("No", "Adı", "Soyadı"): the persons the typed text finds, searched
// in the register held in memory and shown a screenful at a time as the list scrolls, so a
// keystroke reads nothing and the view sizes only what shows.
class RegisterSearchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RegisterSearchModel(QSqlDatabase db, QObject *parent = nullptr);

    // Reads the register again (on opening); false with the database's message in `error`, the
    // last one kept.
    bool readRegister(QString *error = nullptr);
    // Reads one person of it again (after that person's save or removal).
    bool readPerson(const QVariant &sira, QString *error = nullptr);
    // Starts the list again for `typed`.
    void search(const QString &typed);
    QVariant siraAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QSqlDatabase m_db;
    RegisterQuickSearch::Register m_register;
    QString m_typed;
    QList<int> m_found; // places in m_register
    int m_shown = 0;
};
