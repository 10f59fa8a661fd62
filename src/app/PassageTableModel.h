#pragma once

#include "GridIcons.h"
#include "PreparedStatements.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QVariant>

class DataModule;

// The passage log ISLEM, newest first, for the main window's grid. Rows are fetched in pages
// by key with short transactions over statements kept prepared (never one long-lived cursor, which would hold back the
// database's garbage collection, and never the whole table), so the grid opens at once on
// millions of rows. New passages are added on top without reading the rest again, and the
// oldest rows held are let go as they come (see forgetOldRows()).
class PassageTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The fields kept per row: the grid's columns first, in their order, then those only the
    // detail boxes show.
    enum Field {
        Sirakod,
        Tarih,
        IslemTipi,
        IslemAd,
        IlgiliKisiAd,
        Sirketi,
        Departman,
        BolumAdi,
        BankaAd,
        Tur1,
        GidisTarihi,
        GelisSaat,
        CikisSaat,
        Aciklama,
        ColumnCount,
        ParmakIziNo = ColumnCount,
        Tel,
        Grubu,
        IlgiliKisiKod,
        FieldCount
    };

    explicit PassageTableModel(DataModule &dm, QObject *parent = nullptr);

    static constexpr int PageSize = 200;
    static constexpr int kNotNow = -2;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Opens the log, or forgets every row and reads the first page again (after a screen that
    // may have changed or deleted rows anywhere). Until the first call the model is closed: it
    // holds and fetches nothing, so no passage shows before the sign-in.
    bool reload();
    // Reads the rows whose SIRAKOD is above the newest one shown and puts them on top. Returns
    // the number of rows added, or -1 on a database error, or kNotNow when the host's server
    // seems silent and nothing was read. When more rows arrived than a page holds, the model
    // reloads instead, so no gap can open between old and new rows.
    int fetchNewer();

    // The most rows held: a window of them that slides as the grid is scrolled. Scrolling down
    // past it forgets the newest rows held, scrolling back to the top reads them again
    // (fetchAbove()), and passages coming on top forget the oldest ones, which scrolling down
    // reads again; all by key. So a window that runs for months holds no more than this, give
    // or take the rows of one key and the current row.
    static constexpr int kMostRows = 10 * PageSize;
    // Forgets the rows beyond kMostRows, never `keepRow` or a row above it (the current row,
    // whose details show), nor part of the rows that share a SIRAKOD. Returns the rows forgotten.
    int forgetOldRows(int keepRow);
    // The row never forgotten while scrolling (the current one); -1 for none.
    void setKeptRow(int row);
    // Whether newer rows than the first held were forgotten, and reads a page of them back on
    // top; returns the rows added (0 when none, -1 on a database error).
    bool canFetchAbove() const { return m_open && !m_atTop && !m_rows.isEmpty(); }
    int fetchAbove();

    // The stored value of a field of a loaded row; invalid for a row that is not loaded.
    QVariant value(int row, Field field) const;
    // The same as the grid shows it: dates as dd.MM.yyyy, times as HH:mm:ss.
    QString text(int row, Field field) const;
    // The database's message of the last failed read, empty after a success.
    QString errorText() const { return m_error; }

    static QString fieldTitle(Field field);

    // Rows whose SIRAKOD is in `sirakods` are painted in `colour` (the overstays).
    void setHighlighted(const QSet<qint64> &sirakods, const QColor &colour);

signals:
    void databaseError(const QString &text);
    // Rows were added (a positive count) or forgotten (a negative one) above those shown, by
    // scrolling rather than by new passages: a view keeps its rows in place by as many.
    void slidAtTop(int rows);

private:
    using Row = QList<QVariant>;
    bool readRows(const QString &condition, const QVariantList &values, int limit, QList<Row> *rows,
                  bool ascending = false);
    bool completeLastKey(QList<Row> *page);
    void forgetNewestRows();
    bool fail(const QString &text);

    DataModule &m_dm;
    PreparedStatements m_statements;
    GridIcons m_icons;
    QList<Row> m_rows;
    bool m_open = false;
    bool m_atEnd = false;
    bool m_atTop = true;
    QVariant m_keptKey;
    QString m_error;
    QSet<qint64> m_highlighted;
    QColor m_highlightColour;
};
