/*
 * Asks for a date range and shows the audit trail list for it. The report button runs
 * `makeReport`, which checks the dates, reads the rows behind a progress window, reads the
 * institution's heading and passes the prepared report to `m_show`. A failure at any of these
 * reads ends in a message and leaves the dialog open for another try.
 */
#include "AuditTrailListDialog.h"

#include "AuditTrailList.h"
#include "Clock.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "InstitutionHeading.h"
#include "ProgressWindow.h"
#include "ReportPreview.h"
#include "ReportScreenParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AuditTrailListDialog::AuditTrailListDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                           QWidget *parent, ShowReport show)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_today(clock.today())
    , m_show(std::move(show))
{
    // Tests the member, since `show` has been moved from. Without a function from the caller,
    // reports go to the preview window.
    if (!m_show)
        m_show = [this](const PreparedReport &report) {
            ReportPreview::showReport(report, m_dialogs, this);
        };
    const QString caption = AuditTrailList::caption();
    setWindowTitle(caption);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"Sorgu Ekranı"_s);
    m_from = ReportScreenParts::dateInput(u"fromDateEdit"_s, m_today, page);
    m_to = ReportScreenParts::dateInput(u"toDateEdit"_s, m_today, page);
    auto *form = new QFormLayout(page);
    form->addRow(u"Başlangıç Tarihi"_s, m_from);
    form->addRow(u"Bitiş Tarihi"_s, m_to);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FormFields::titleStrip(caption, this));
    layout->addWidget(tabs, 1);
    layout->addLayout(ReportScreenParts::reportButtons(this, [this] { return makeReport(); }));
    EnterAsTabFilter::install(this);
}

void AuditTrailListDialog::open(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                QWidget *parent)
{
    AuditTrailListDialog dialog(dm, dialogs, clock, parent);
    dialog.exec();
}

bool AuditTrailListDialog::makeReport()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (const QString bad = AuditTrailList::checkInput(from, to); !bad.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, bad);
        return false;
    }
    QString error;
    // No value means that reading failed; an empty list is a valid result and still makes a
    // report.
    std::optional<QList<QVariantHash>> rows;
    // The lambda writes to locals by reference, and `rows` is read right after, so `run` must not
    // return before the work is done.
    ProgressWindow(u"Kayıtlar okunuyor..."_s, this).run([&](const Progress &progress) {
        rows = AuditTrailList::rows(m_dm.database(), from, to, &error, progress);
    });
    // Read only when the rows arrived, so that `error` keeps the first failure's text and the one
    // check below covers both reads.
    const auto heading = rows ? institutionHeading(m_dm.database(),
                                                   m_dm.session().activeInstitutionCode, m_today,
                                                   &error)
                              : std::nullopt;
    if (!heading) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        return false;
    }
    // `heading` can hold a value only if `rows` does, so the check above covers both dereferences.
    m_show(ReportPreview::prepare(AuditTrailList::layout(from, to), *heading, *rows, this));
    return true;
}
