#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The rows of the SQL screen's SELECT, read-only, as many as have been read so far. A view that
// scrolls to the end asks for the next page (canFetchMore/fetchMore), so a SELECT over millions
// of rows shows its first page at once and is never read whole.
class SqlResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;

    explicit SqlResultModel(QObject *parent = nullptr);

    // Asks for the next page; the rows come back through append().
    void setPageRequest(std::function<void()> request) { m_request = std::move(request); }

    // A new result: its columns, no rows yet, more to read.
    void start(const QStringList &columns);
    // Empties the model; nothing more to read.
    void clear();
    // A page has arrived.
    void append(const QList<QVariantList> &rows, bool atEnd);
    // Nothing more will be read (the cursor was closed); the rows read so far stay.
    void stopReading();
    bool isWaiting() const { return m_waiting; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    std::function<void()> m_request;
    bool m_more = false;
    bool m_waiting = false;
};
