#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>

#include <functional>

class RecordScreen;

// A read-only grid over a record screen's rows. It keeps its own copy, taken whenever the rows
// are read again, so the rows it shows change only inside its reset.
class RecordGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString header;
        QString column;
        // How the grid writes the value (money, a time of day); the value itself when unset.
        std::function<QString(const QVariant &)> format = {};
        Qt::Alignment alignment = {}; // amounts stand to the right; unset is the view's default
        // An icon for a value (a QIcon in a QVariant), or none; the screen supplies it.
        std::function<QVariant(const QVariant &value)> decoration = {};
    };

    RecordGridModel(RecordScreen &records, QList<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void takeRows();

    RecordScreen &m_records;
    QList<Column> m_columns;
    QList<QVariantMap> m_rows;
};
