#include "TerminalHealthModel.h"

#include "DisplayFormats.h"

#include <QBrush>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
QString timeText(const QDateTime &time)
{
    return time.isValid() ? DisplayFormats::dateTime(time) : u"-"_s;
}
} // namespace

// The rows are built from the member m_registry because the parameter has been moved from by then.
// This relies on m_health and m_registry being declared before m_rows.
TerminalHealthModel::TerminalHealthModel(TerminalHealth &health, QList<RegistryRow> registry,
                                         QObject *parent)
    : QAbstractTableModel(parent)
    , m_health(health)
    , m_registry(std::move(registry))
    , m_rows(m_health.rows(m_registry))
{
}

void TerminalHealthModel::refresh()
{
    // A full reset makes views drop their selection and current index along with the old rows.
    beginResetModel();
    m_rows = m_health.rows(m_registry);
    endResetModel();
}

QString TerminalHealthModel::driftText(const TerminalHealthStats::Figures &figures)
{
    // An unset drift means it is unknown, which must stay distinct from a drift of zero.
    if (!figures.driftSecs)
        return u"-"_s;
    const qint64 secs = *figures.driftSecs;
    if (secs == 0)
        return u"yok"_s;
    // The sign becomes a word and the number is printed without it, grouped the Turkish way: -3600
    // gives "3.600 sn geri".
    return u"%1 sn %2"_s.arg(QLocale(QLocale::Turkish).toString(qAbs(secs)),
                             secs > 0 ? u"ileri"_s : u"geri"_s);
}

QString TerminalHealthModel::driftWarning(const TerminalHealthStats::Figures &figures)
{
    // Without a warning the text is empty, so a caller can pass any figures.
    if (!TerminalHealth::drifts(figures))
        return QString();
    return u"Cihaz saati bilgisayarın saatinden %1 (bir dakikadan fazla): Cihaz Durumu "
           "ekranında \"Saati Eşitle\" ile düzeltin."_s.arg(driftText(figures));
}

int TerminalHealthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TerminalHealthModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TerminalHealthModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TerminalHealth::Row &r = m_rows.at(index.row());
    const bool drifts = TerminalHealth::drifts(r.figures);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case CihazAdi:
            return r.terminal.cihazAdi;
        case Baglanti:
            return r.linked ? u"Bağlandı"_s : u"Bağlantı Yok"_s;
        case SonTemas:
            return timeText(r.figures.lastContact);
        case BugunOkunan:
            return r.figures.recordsToday;
        case SonKayit:
            return timeText(r.figures.lastRecord);
        case SaatFarki:
            // A terminal without a clock says "okunmaz", while one whose clock has no reading yet
            // gets "-" from driftText().
            return r.hasClock ? driftText(r.figures) : u"okunmaz"_s;
        default:
            return QVariant();
        }
    }
    // The column is not checked, so the warning appears over the whole row.
    if (role == Qt::ToolTipRole && drifts)
        return driftWarning(r.figures);
    // The drift cell stays unpainted when the clock is within bounds, whereas the link cell below
    // has a colour in both states.
    if (role == Qt::BackgroundRole && index.column() == SaatFarki && drifts)
        return QBrush(QColor(255, 200, 0));
    if (role == Qt::BackgroundRole && index.column() == Baglanti)
        return QBrush(r.linked ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return QVariant();
}

QVariant TerminalHealthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CihazAdi:
        return u"Cihaz Adı"_s;
    case Baglanti:
        return u"Bağlantı"_s;
    case SonTemas:
        return u"Son Temas"_s;
    case BugunOkunan:
        return u"Bugün Okunan"_s;
    case SonKayit:
        return u"Son Kayıt"_s;
    case SaatFarki:
        return u"Saat Farkı"_s;
    default:
        return QVariant();
    }
}
