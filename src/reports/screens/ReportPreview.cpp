/*
 * Shows a prepared report in a modal window, where it can be zoomed, searched, printed, exported,
 * saved or replaced by a saved one. Each new report enters through setReport(), which hands its
 * pages to the view and repeats the search. Zooming and searching both end in showCurrentHit(),
 * which keeps marks, counter and scroll position in step. The actions on files ask for a name
 * first and leave the work to exportTo(), saveTo() and loadFrom(), which report their own
 * failures.
 */
#include "ReportPreview.h"

#include "Dialogs.h"
#include "FileDialogs.h"
#include "ProgressWindow.h"
#include "ReportDocument.h"
#include "ReportExport.h"
#include "ReportPagesView.h"
#include "ReportPrinting.h"
#include "WindowSize.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr qreal minZoom = 0.25;
constexpr qreal maxZoom = 4;
// Each step multiplies or divides: from 100% up come 125%, 156% and 195%. The seventh step would
// be 477% and is held at 400%. Going back from that bound gives 320%, so the steps no longer meet
// 100%.
constexpr qreal zoomStep = 1.25;
const QString title = u"Baskı Önizleme"_s;
} // namespace

ReportPreview::ReportPreview(const PreparedReport &report, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
{
    setWindowTitle(title);
    resizeWithinScreen(this, {1000, 760});

    auto *tools = new QToolBar(this);
    // Creates a toolbar action, names it and connects it to a member function or a lambda; the
    // action is returned so that a shortcut can be chained on.
    auto addAction = [&](const QString &name, const QString &text, auto slot) {
        QAction *action = tools->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(u"printAction"_s, u"Yazdır"_s, &ReportPreview::print)->setShortcut(QKeySequence::Print);
    addAction(u"exportAction"_s, u"Dışa Aktar"_s, &ReportPreview::askExport);
    addAction(u"saveAction"_s, u"Kaydet"_s, &ReportPreview::askSave)->setShortcut(QKeySequence::Save);
    addAction(u"loadAction"_s, u"Aç"_s, &ReportPreview::askLoad)->setShortcut(QKeySequence::Open);
    tools->addSeparator();
    addAction(u"zoomOutAction"_s, u"Uzaklaştır"_s, &ReportPreview::zoomOut)
        ->setShortcut(QKeySequence::ZoomOut);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(u"zoomLabel"_s);
    tools->addWidget(m_zoomLabel);
    addAction(u"zoomInAction"_s, u"Yakınlaştır"_s, &ReportPreview::zoomIn)
        ->setShortcut(QKeySequence::ZoomIn);
    tools->addSeparator();
    auto *findCaption = new QLabel(u"Bul :"_s, this);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(u"findEdit"_s);
    m_findEdit->setMaximumWidth(220);
    findCaption->setBuddy(m_findEdit);
    tools->addWidget(findCaption);
    tools->addWidget(m_findEdit);
    // A long report is searched on Enter rather than at every letter typed.
    connect(m_findEdit, &QLineEdit::returnPressed, this, &ReportPreview::findNext);
    addAction(u"findPreviousAction"_s, u"Önceki"_s, &ReportPreview::findPrevious)
        ->setShortcut(QKeySequence::FindPrevious);
    addAction(u"findNextAction"_s, u"Sonraki"_s, &ReportPreview::findNext)
        ->setShortcut(QKeySequence::FindNext);
    auto *focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, this, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });
    // This action has no button, and its shortcut works only once the action belongs to a widget.
    // The class name is needed because the local lambda addAction hides the member function.
    QWidget::addAction(focusFind);
    m_findLabel = new QLabel(this);
    m_findLabel->setObjectName(u"findLabel"_s);
    tools->addWidget(m_findLabel);
    tools->addSeparator();
    addAction(u"closeAction"_s, u"Kapat"_s, &ReportPreview::accept);

    // Created without a parent because the scroll area takes ownership in setWidget().
    m_view = new ReportPagesView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(m_scroll, 1);

    // Must come after all widgets exist: setReport() runs a search, which uses the find field, its
    // label, the view and the scroll area.
    setReport(report);
    setZoom(1);
}

// An empty report returns false without a message, so callers who want one must check beforehand.
// Otherwise this blocks until the window is closed.
bool ReportPreview::showReport(const PreparedReport &report, Dialogs &dialogs, QWidget *parent)
{
    if (report.isEmpty())
        return false;
    ReportPreview preview(report, dialogs, parent);
    preview.exec();
    return true;
}

PreparedReport ReportPreview::prepare(const TableReport &declaration, const ReportHeading &heading,
                                      const QList<QVariantHash> &rows, QWidget *parent)
{
    PreparedReport report;
    ProgressWindow(u"Rapor hazırlanıyor..."_s, parent).run([&](const Progress &progress) {
        report = declaration.prepare(heading, rows, progress);
    });
    return report;
}

void ReportPreview::setReport(const PreparedReport &report)
{
    m_report = report;
    // The pages must be in the view before the search below, which asks the view where the hits
    // lie. The search has to be repeated because hits refer to pages and items by index, and the
    // old ones would point into the previous report.
    m_view->setPages(m_report.pages);
    if (!m_report.name.isEmpty())
        setWindowTitle(title + u" - "_s + m_report.name);
    find(m_findEdit->text());
}

void ReportPreview::setZoom(qreal zoom)
{
    m_view->setZoom(std::clamp(zoom, minZoom, maxZoom));
    // Only "%1" is replaced and the first percent sign stays, so a zoom of 1.25 reads " %125 ".
    // The value comes from the view and is therefore the limited one.
    m_zoomLabel->setText(u" %%1 "_s.arg(qRound(m_view->zoom() * 100)));
    // Objects move when the zoom changes, so the current hit has to be scrolled into view again.
    showCurrentHit();
}

qreal ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::zoomIn()
{
    setZoom(zoom() * zoomStep);
}

void ReportPreview::zoomOut()
{
    setZoom(zoom() / zoomStep);
}

// Starts a new search and selects the first hit, or -1 when there is none. It returns the number
// of hits.
qsizetype ReportPreview::find(const QString &text)
{
    if (m_findEdit->text() != text) {
        // Keeps the field from signalling a change that did not come from typing.
        const QSignalBlocker typing(m_findEdit);
        m_findEdit->setText(text);
    }
    m_searchedText = text;
    m_hits = ReportSearch::find(m_report.pages, text);
    m_current = m_hits.isEmpty() ? -1 : 0;
    showCurrentHit();
    return m_hits.size();
}

// True when the text in the find field has been searched already.
bool ReportPreview::searched()
{
    // This is more than a question: when the text has changed it runs the search itself and then
    // returns false. The callers stop on false, so the first Enter shows hit 1 and only the next
    // one moves to hit 2.
    if (m_findEdit->text() == m_searchedText)
        return true;
    find(m_findEdit->text());
    return false;
}

void ReportPreview::findNext()
{
    if (!searched() || m_hits.isEmpty())
        return;
    // Wraps around: with 3 hits, index 2 is followed by 0. The test for no hits above also
    // prevents a division by zero.
    m_current = (m_current + 1) % m_hits.size();
    showCurrentHit();
}

void ReportPreview::findPrevious()
{
    if (!searched() || m_hits.isEmpty())
        return;
    // The size is added first so that the value cannot turn negative: with 3 hits, index 0 gives
    // (0 + 3 - 1) % 3 = 2.
    m_current = (m_current + m_hits.size() - 1) % m_hits.size();
    showCurrentHit();
}

void ReportPreview::showCurrentHit()
{
    m_view->setHits(m_hits, m_current);
    if (m_findEdit->text().isEmpty())
        m_findLabel->clear();
    else if (m_hits.isEmpty())
        m_findLabel->setText(u" Bulunamadı "_s);
    else
        m_findLabel->setText(u" %1 / %2 "_s.arg(m_current + 1).arg(m_hits.size()));
    if (m_current >= 0) {
        const ReportSearch::Hit &hit = m_hits.at(m_current);
        const QRect r = m_view->itemRect(hit.page, hit.item);
        // The margins are measured from the centre of the object, so half its size plus 40 pixels
        // brings the whole object and a border into view. An object 200 pixels wide gets a margin
        // of 140.
        m_scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 40,
                                r.height() / 2 + 40);
    }
}

void ReportPreview::tell(const QString &text)
{
    m_dialogs.message(Dialogs::Icon::Warning, title, text);
}

bool ReportPreview::exportTo(const QString &fileName)
{
    QString error;
    bool written = false;
    ProgressWindow(u"Rapor dışa aktarılıyor..."_s, this).run([&](const Progress &progress) {
        written = ReportExport::writeFile(m_report, fileName, &error, progress);
    });
    if (written)
        return true;
    tell(error);
    return false;
}

bool ReportPreview::saveTo(const QString &fileName)
{
    // Writes beside the target until commit(), so when saving fails an existing file of that name
    // is left unchanged.
    QSaveFile file(fileName);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        tell(u"\"%1\" klasörüne yazılamıyor, rapor kaydedilmedi: %2"_s
                 .arg(QFileInfo(fileName).absolutePath(), file.errorString()));
        return false;
    }
    bool saved = false;
    ProgressWindow(u"Rapor kaydediliyor..."_s, this).run([&](const Progress &progress) {
        saved = ReportDocument::save(m_report, file, &error, progress);
    });
    if (!saved || !file.commit()) {
        // When the writer gave no text, as when only commit() failed, the message uses the error
        // of the file itself.
        tell(error.isEmpty() ? u"Rapor kaydedilemedi: %1"_s.arg(file.errorString()) : error);
        return false;
    }
    return true;
}

bool ReportPreview::loadFrom(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(u"\"%1\" açılamadı: %2"_s.arg(fileName, file.errorString()));
        return false;
    }
    QString error;
    std::optional<PreparedReport> loaded;
    ProgressWindow(u"Rapor yükleniyor..."_s, this).run([&](const Progress &progress) {
        loaded = ReportDocument::load(file, &error, progress);
    });
    if (!loaded) {
        tell(u"\"%1\" yüklenemedi: %2"_s.arg(QFileInfo(fileName).fileName(), error));
        return false;
    }
    // Reached only with a complete report, so a file that cannot be read leaves the current one on
    // show.
    setReport(*loaded);
    return true;
}

void ReportPreview::print()
{
    QString error;
    // Starts as a failure, and only that outcome is reported; the others end without a message.
    auto outcome = ReportPrinting::Outcome::Failed;
    ProgressWindow(u"Rapor yazdırılıyor..."_s, this).run([&](const Progress &progress) {
        outcome = ReportPrinting::printWithDialog(m_report, this, &error, progress);
    });
    if (outcome == ReportPrinting::Outcome::Failed)
        tell(error);
}

void ReportPreview::askExport()
{
    QStringList filters;
    // The filters are built in the order of allFormats, so an index into one list is valid for the
    // other.
    for (const ReportExport::Format format : ReportExport::allFormats)
        filters.append(ReportExport::filterOf(format));
    QString chosen;
    const QString proposed = m_report.name.isEmpty() ? u"rapor"_s : m_report.name;
    QString fileName = FileDialogs::saveFile(this, u"Dışa Aktar"_s, proposed + u".pdf"_s,
                                             filters.join(u";;"_s), &chosen);
    if (fileName.isEmpty())
        return;
    // A name typed without a suffix takes the suffix of the chosen filter.
    if (!ReportExport::formatOf(fileName)) {
        const qsizetype index = filters.indexOf(chosen);
        // When the chosen filter is not in the list the index is -1, and the name goes on without
        // a suffix.
        if (index >= 0)
            fileName += u'.' + ReportExport::suffixOf(ReportExport::allFormats[index]);
    }
    exportTo(fileName);
}

void ReportPreview::askSave()
{
    const QString filter = u"Hazır rapor (*.%1)"_s.arg(ReportDocument::suffix);
    QString fileName = FileDialogs::saveFile(this, u"Raporu Kaydet"_s, QString(), filter);
    if (fileName.isEmpty())
        return;
    // Only a name without any suffix is completed: "ocak" gets the document suffix, while a name
    // that already has one is kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + ReportDocument::suffix;
    saveTo(fileName);
}

void ReportPreview::askLoad()
{
    const QString filter = u"Hazır rapor (*.%1)"_s.arg(ReportDocument::suffix);
    const QString fileName = FileDialogs::openFile(this, u"Rapor Aç"_s, filter);
    if (!fileName.isEmpty())
        loadFrom(fileName);
}
