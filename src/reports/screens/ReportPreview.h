#pragma once

#include "PreparedReport.h"
#include "ReportSearch.h"
#include "TableReport.h"

#include <QDialog>

#include <optional>

class Dialogs;
class QLabel;
class QLineEdit;
class QScrollArea;
class ReportPagesView;

// The print preview: the pages at a zoom, find with the hits marked, print through the system's
// dialog, save and load of a prepared report, and the exports.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const PreparedReport &report, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows `report` modally and returns true; a report without rows is not shown and gives
    // false.
    static bool showReport(const PreparedReport &report, Dialogs &dialogs,
                           QWidget *parent = nullptr);
    // Lays `declaration` out over `rows` with a progress window that keeps the screen drawn.
    static PreparedReport prepare(const TableReport &declaration, const ReportHeading &heading,
                                  const QList<QVariantHash> &rows, QWidget *parent = nullptr);

    const PreparedReport &report() const { return m_report; }

    void setZoom(qreal zoom);
    qreal zoom() const;
    void zoomIn();
    void zoomOut();

    // Marks every object holding `text`, makes the first one current and returns the count.
    qsizetype find(const QString &text);
    // The next or previous hit, going round; with a new text in the find field, its first hit.
    void findNext();
    void findPrevious();
    const QList<ReportSearch::Hit> &hits() const { return m_hits; }
    qsizetype currentHit() const { return m_current; }

    // Each says what went wrong through the dialogs and returns false; the preview stays open.
    bool exportTo(const QString &fileName);
    bool saveTo(const QString &fileName);
    bool loadFrom(const QString &fileName);

private:
    void setReport(const PreparedReport &report);
    bool searched();
    void showCurrentHit();
    void print();
    void askExport();
    void askSave();
    void askLoad();
    void tell(const QString &text);

    PreparedReport m_report;
    Dialogs &m_dialogs;
    ReportPagesView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_findLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QString m_searchedText;
    QList<ReportSearch::Hit> m_hits;
    qsizetype m_current = -1;
};
