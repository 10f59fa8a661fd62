/*
 * Presents the persons inside as a table and keeps it current by timer. refresh() reads through
 * the tracker and passes the visits to show(), which swaps the rows, runs the overstay alert and
 * then emits refreshed. A failed read leaves the earlier rows standing and only records the error.
 */
#include "InsideNowModel.h"

#include "Clock.h"
#include "DataModule.h"
#include "DisplayFormats.h"
#include "MainWindowData.h"
#include "OverstayAlert.h"

using namespace Qt::StringLiterals;

namespace {

// headerData() picks a title by column number, so the order must match the columns data() switches
// on; the assertion below checks only the count.
const char16_t *const columnTitles[] = {u"Adı Soyadı", u"Departmanı", u"Cihaz Adı", u"Giriş Saati",
                                        u"İçeride (dk)"};
static_assert(std::size(columnTitles) == InsideNowModel::ColumnCount);

} // namespace

InsideNowModel::InsideNowModel(DataModule &dm, const Clock &clock, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dm(dm)
    , m_clock(clock)
    , m_alert(new OverstayAlert(dm, this))
{
    // The timer gets its interval but is not started; the first refresh() or timedRefresh() does
    // that.
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &InsideNowModel::timedRefresh);
}

InsideNowModel::~InsideNowModel() = default;

QColor InsideNowModel::overstayColour()
{
    return QColor(0xff, 0xb0, 0xb0);
}

int InsideNowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visits.size());
}

int InsideNowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InsideNowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visits.size())
        return QVariant();
    const InsideNow::Visit &visit = m_visits.at(index.row());
    // The column is not looked at, so an overstay colours the whole row.
    if (role == Qt::BackgroundRole)
        return visit.overstay ? QVariant(overstayColour()) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Name:
        return visit.name;
    case Department:
        return visit.department;
    case Terminal:
        return visit.terminal;
    case EntryTime:
        return DisplayFormats::time(visit.entryTime);
    case Minutes:
        return visit.minutesInside;
    default:
        return QVariant();
    }
}

QVariant InsideNowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < ColumnCount)
        return QString::fromUtf16(columnTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Keyed by the entry's number and not by person, so someone who leaves and comes in again counts
// as a new visit.
QSet<qint64> InsideNowModel::overstayingEntries() const
{
    QSet<qint64> entries;
    for (const InsideNow::Visit &visit : m_visits) {
        if (visit.overstay)
            entries.insert(visit.sirakod);
    }
    return entries;
}

bool InsideNowModel::refresh()
{
    // Started before the read, so that a failure is tried again on the next tick.
    if (!m_timer.isActive())
        m_timer.start();
    if (!MainWindowData::mayRead(m_dm)) {
        m_error = u"Veritabanı sunucusu yanıt vermiyor."_s;
        return false;
    }
    // Taken once, so the visits and the alert's date agree even when the read runs past midnight.
    const QDateTime now = m_clock.now();
    QList<InsideNow::Visit> visits;
    QString error;
    if (!m_tracker.refresh(m_dm.database(), now, OverstayAlert::overstayMinutes(m_dm), &visits,
                           &error)) {
        m_error = error;
        return false;
    }
    show(now, std::move(visits));
    return true;
}

void InsideNowModel::timedRefresh()
{
    if (!m_timer.isActive())
        m_timer.start();
    // A read function that has been set takes over the timed reads; without one the read happens
    // right here.
    if (m_timedRead)
        m_timedRead(m_clock.now(), OverstayAlert::overstayMinutes(m_dm));
    else
        refresh();
}

void InsideNowModel::show(const QDateTime &now, QList<InsideNow::Visit> visits)
{
    m_error.clear();
    // The old numbers must be collected before m_visits is replaced below.
    QSet<qint64> before;
    for (const InsideNow::Visit &visit : std::as_const(m_visits))
        before.insert(visit.sirakod);
    m_rowsToMeasure.clear();
    for (int row = 0; row < visits.size() && m_rowsToMeasure.size() < kRowsToMeasure; ++row) {
        // Picks the first row and the visits that were not shown before, up to the limit: with 10
        // and 11 shown and 10, 11, 12 arriving, rows 0 and 2.
        if (row == 0 || !before.contains(visits.at(row).sirakod))
            m_rowsToMeasure.append(row);
    }
    beginResetModel();
    m_visits = std::move(visits);
    endResetModel();
    // Runs once the model holds the new rows and before listeners hear of them.
    m_alert->check(now.date(), m_visits);
    emit refreshed(int(m_visits.size()));
}
