#pragma once

#include "InsideNow.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QTimer>

#include <functional>

class Clock;
class DataModule;
class OverstayAlert;

// The main window's list of the persons inside now, with the minutes inside and the overstays
// highlighted. Read again on every passage and every kRefreshMs, which also brings the
// passages of the other desks and moves the minutes on; a refresh reads only the rows new since
// the last one unless the day's rows were changed. Each read hands the overstays to the alert. Closed (reads nothing) until the first refresh, so nothing shows before the sign-in.
class InsideNowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Department, Terminal, EntryTime, Minutes, ColumnCount };
    static constexpr int kRefreshMs = 15000;

    InsideNowModel(DataModule &dm, const Clock &clock, QObject *parent = nullptr);
    ~InsideNowModel() override;

    // The colour of an overstay, here and in the passage grid.
    static QColor overstayColour();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const QList<InsideNow::Visit> &visits() const { return m_visits; }
    // The entry rows (SIRAKOD) of the visits that overstay.
    QSet<qint64> overstayingEntries() const;
    OverstayAlert &alert() { return *m_alert; }
    QString errorText() const { return m_error; }

public slots:
    // Reads the list again; on a database error keeps the last one (the passage layer already
    // says when the database is lost) and returns false.
    bool refresh();
    // The read the window starts, after a passage, at start and every kRefreshMs: the timed read
    // where it was set to run (its list is shown when it arrives), else refresh().
    void timedRefresh();

public:
    // Where the timed read runs instead of here: it is handed the moment and the overstay
    // minutes, and gives its list to show(). The window hands it to the passage worker's
    // connection, so that a host's server that falls silent between passages never holds the
    // window's thread.
    using TimedRead = std::function<void(const QDateTime &now, int overstayMinutes)>;
    void setTimedRead(TimedRead read) { m_timedRead = std::move(read); }
    // Shows a list read elsewhere at `now`.
    void show(const QDateTime &now, QList<InsideNow::Visit> visits);
    // The rows the last list brought whose texts may not fit the columns yet: the visits new
    // since the list before, and the first (the longest inside, with the most minutes). At most
    // kRowsToMeasure of them.
    static constexpr int kRowsToMeasure = 1000;
    const QList<int> &rowsToMeasure() const { return m_rowsToMeasure; }

signals:
    void refreshed(int count);

private:
    DataModule &m_dm;
    const Clock &m_clock;
    OverstayAlert *m_alert;
    InsideNow::Tracker m_tracker;
    QList<InsideNow::Visit> m_visits;
    QList<int> m_rowsToMeasure;
    QTimer m_timer;
    TimedRead m_timedRead;
    QString m_error;
};
