#include "PassageTableModel.h"

#include "DataModule.h"
#include "DisplayFormats.h"
#include "MainWindowData.h"
#include "UnitOfWork.h"

#include <QDate>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// Column names in the order of PassageTableModel::Field.
const char *const fieldColumns[] = {
    "SIRAKOD",   "TARIH",    "ISLEMTIPI",   "ISLEMAD", "ILGILIKISIAD", "SIRKETI",
    "DEPARTMAN", "BOLUMADI", "BANKAAD",     "TUR1",    "GIDISTARIHI",  "GELISSAAT",
    "CIKISSAAT", "ACIKLAMA", "PARMAKIZINO", "TEL",     "GRUBU",        "ILGILIKISIKOD",
};
// Catches a missing or extra name but not two swapped ones. Cells are fetched by Field number, so
// the order must match the enum.
static_assert(std::size(fieldColumns) == PassageTableModel::FieldCount);

// Titles exist for the first 14 of the 18 fields. The last four are read with each row and reached
// through value(), but are not shown as columns.
const char16_t *const columnTitles[] = {
    u"Sıra",        u"İşlem Tarihi", u"İşlem Tipi",         u"İşlem Adı",
    u"Adı Soyadı",  u"Şirketi",      u"Departmanı",         u"Bölümü",
    u"Hesap Tipi",  u"Cihaz Adı",    u"Giriş-Çıkış Tarihi", u"Giriş Saati",
    u"Çıkış Saati", u"Açıklama",
};
static_assert(std::size(columnTitles) == PassageTableModel::ColumnCount);

QString selectList()
{
    QStringList columns;
    for (const char *column : fieldColumns)
        columns << QString::fromLatin1(column);
    return columns.join(u", "_s);
}

} // namespace

PassageTableModel::PassageTableModel(DataModule &dm, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dm(dm)
    , m_statements([&dm] { return dm.database(); })
{
}

QString PassageTableModel::fieldTitle(Field field)
{
    return field < ColumnCount ? QString::fromUtf16(columnTitles[field]) : QString();
}

int PassageTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PassageTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PassageTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return QVariant();
    const QVariant &v = m_rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayFormats::valueText(v);
    case Qt::DecorationRole:
        if (index.column() == IslemTipi)
            return m_icons.passageKind(v.toString());
        if (index.column() == Aciklama)
            return m_icons.verdict(v.toString());
        return QVariant();
    case Qt::EditRole:
        return v;
    case Qt::BackgroundRole:
        if (!m_highlighted.isEmpty()
            && m_highlighted.contains(m_rows.at(index.row()).at(Sirakod).toLongLong()))
            return m_highlightColour;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant PassageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < ColumnCount)
        return fieldTitle(Field(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant PassageTableModel::value(int row, Field field) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows.at(row).at(field);
}

QString PassageTableModel::text(int row, Field field) const
{
    return DisplayFormats::valueText(value(row, field));
}

void PassageTableModel::setHighlighted(const QSet<qint64> &sirakods, const QColor &colour)
{
    // An unchanged set and colour sends no signal, which spares the view a repaint when the same
    // highlights are set again.
    if (sirakods == m_highlighted && colour == m_highlightColour)
        return;
    m_highlighted = sirakods;
    m_highlightColour = colour;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1),
                         {Qt::BackgroundRole});
}

bool PassageTableModel::fail(const QString &text)
{
    m_error = text;
    emit databaseError(text);
    return false;
}

bool PassageTableModel::readRows(const QString &condition, const QVariantList &values, int limit,
                                 QList<Row> *rows, bool ascending)
{
    // Rows without SIRAKOD cannot be reached by key; the program never writes them.
    QString sql = u"SELECT "_s;
    if (limit > 0)
        sql += u"FIRST %1 "_s.arg(limit);
    sql += selectList() + u" FROM ISLEM WHERE "_s
           + (condition.isEmpty() ? u"SIRAKOD IS NOT NULL"_s : condition)
           + (ascending ? u" ORDER BY SIRAKOD"_s : u" ORDER BY SIRAKOD DESC"_s);
    // A short reading transaction: it sees what was committed when the read ran and costs the
    // disk nothing, while the statement stays prepared for the next one.
    UnitOfWork uow(m_statements, UnitOfWork::ReadingOnly{});
    QList<QVariantList> read;
    if (!uow.fetch(sql, values, FieldCount, &read))
        return fail(uow.errorText());
    rows->append(read);
    m_error.clear();
    return true;
}

bool PassageTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void PassageTableModel::fetchMore(const QModelIndex &parent)
{
    // Asked again at the next scroll once the server answers.
    if (!canFetchMore(parent) || !MainWindowData::mayRead(m_dm))
        return;
    QList<Row> page;
    const bool first = m_rows.isEmpty();
    const bool ok = first
                        ? readRows(QString(), {}, PageSize, &page)
                        : readRows(u"SIRAKOD < ?"_s, {m_rows.last().at(Sirakod)}, PageSize, &page);
    if (!ok) {
        // Stop asking until the next reload, or the view would retry on every scroll.
        m_atEnd = true;
        return;
    }
    m_atEnd = page.size() < PageSize;
    if (!m_atEnd && !completeLastKey(&page)) {
        m_atEnd = true;
        return;
    }
    if (page.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows.append(page);
    endInsertRows();
    forgetNewestRows();
}

// SIRAKOD is not unique in the database; rows sharing a full page's last key could be cut in two
// by the page boundary, so that key's rows are read whole.
bool PassageTableModel::completeLastKey(QList<Row> *page)
{
    const QVariant lastKey = page->last().at(Sirakod);
    while (!page->isEmpty() && page->last().at(Sirakod) == lastKey)
        page->removeLast();
    return readRows(u"SIRAKOD = ?"_s, {lastKey}, 0, page);
}

void PassageTableModel::setKeptRow(int row)
{
    m_keptKey = value(row, Sirakod);
}

void PassageTableModel::forgetNewestRows()
{
    qsizetype cut = m_rows.size() - kMostRows;
    if (cut <= 0)
        return;
    if (m_keptKey.isValid()) {
        for (qsizetype row = 0; row < cut; ++row) {
            if (m_rows.at(row).at(Sirakod) == m_keptKey) {
                cut = row;
                break;
            }
        }
    }
    // The rows of one key go together, as the page read back from above the first key held
    // would miss the rest of it.
    while (cut > 0 && cut < m_rows.size()
           && m_rows.at(cut - 1).at(Sirakod) == m_rows.at(cut).at(Sirakod))
        --cut;
    if (cut <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, int(cut - 1));
    m_rows.remove(0, cut);
    m_atTop = false;
    endRemoveRows();
    emit slidAtTop(-int(cut));
}

int PassageTableModel::fetchAbove()
{
    if (!canFetchAbove() || !MainWindowData::mayRead(m_dm))
        return 0;
    QList<Row> page;
    if (!readRows(u"SIRAKOD > ?"_s, {m_rows.first().at(Sirakod)}, PageSize, &page, true))
        return -1;
    const bool top = page.size() < PageSize;
    if (!top && !completeLastKey(&page))
        return -1;
    m_atTop = top;
    if (page.isEmpty())
        return 0;
    beginInsertRows(QModelIndex(), 0, int(page.size() - 1));
    for (Row &row : page)
        m_rows.prepend(std::move(row));
    endInsertRows();
    emit slidAtTop(int(page.size()));
    int kept = -1;
    for (int row = 0; m_keptKey.isValid() && row < m_rows.size(); ++row) {
        if (m_rows.at(row).at(Sirakod) == m_keptKey) {
            kept = row;
            break;
        }
    }
    forgetOldRows(kept);
    return int(page.size());
}

bool PassageTableModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_open = true;
    m_atEnd = false;
    m_atTop = true;
    endResetModel();
    fetchMore(QModelIndex());
    return m_error.isEmpty();
}

int PassageTableModel::fetchNewer()
{
    if (!m_open)
        return 0;
    if (!MainWindowData::mayRead(m_dm))
        return kNotNow;
    if (m_rows.isEmpty())
        return reload() ? int(m_rows.size()) : -1;
    QList<Row> newer;
    if (!readRows(u"SIRAKOD > ?"_s, {m_rows.first().at(Sirakod)}, PageSize + 1, &newer))
        return -1;
    if (newer.size() > PageSize)
        return reload() ? int(newer.size()) : -1;
    // Everything above the first row held is read now, forgotten rows included.
    m_atTop = true;
    if (newer.isEmpty())
        return 0;
    beginInsertRows(QModelIndex(), 0, int(newer.size() - 1));
    for (auto it = newer.rbegin(); it != newer.rend(); ++it)
        m_rows.prepend(std::move(*it));
    endInsertRows();
    return int(newer.size());
}

int PassageTableModel::forgetOldRows(int keepRow)
{
    qsizetype cut = std::max<qsizetype>(kMostRows, qsizetype(keepRow) + 1);
    // The rows of one key go together: the page read again from below the last key held would
    // miss the rest of a key cut in two.
    while (cut > 0 && cut < m_rows.size()
           && m_rows.at(cut).at(Sirakod) == m_rows.at(cut - 1).at(Sirakod))
        ++cut;
    if (cut >= m_rows.size())
        return 0;
    const int forgotten = int(m_rows.size() - cut);
    beginRemoveRows(QModelIndex(), int(cut), int(m_rows.size() - 1));
    m_rows.resize(cut);
    m_atEnd = false;
    endRemoveRows();
    return forgotten;
}
