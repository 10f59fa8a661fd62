/*
 * Collects the search fields of a passage report and turns them into a prepared report. The
 * constructor lays out the fields for the report kind found in the session, loads the pick lists
 * and empties the DURUM table. makeReport() then takes a snapshot through filter(), has it
 * checked, reads the rows under the progress strip, reads the heading and passes the result to
 * m_show. Each step runs only when the one before it succeeded.
 */
#include "PassageReportDialog.h"

#include "Clock.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "InstitutionHeading.h"
#include "PassageTexts.h"
#include "PickList.h"
#include "ProgressStrip.h"
#include "ReportPreview.h"
#include "ReportScreenParts.h"
#include "UnitOfWork.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const auto caption = u"Personel Geçiş Raporları"_s;

QTimeEdit *timeInput(const QString &name, QTime time, QWidget *parent)
{
    auto *edit = new QTimeEdit(time, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(DisplayFormats::minutesFormat());
    return edit;
}

} // namespace

// The report kind is copied from the session once, so a later change there does not affect an open
// screen. The form layout, the filter and the report layout all rely on this one value.
PassageReportDialog::PassageReportDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                         QWidget *parent, ShowReport show)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_show(std::move(show))
    , m_kind(dm.session().reportKind)
{
    // Without a given callback the report goes to the print preview, with this dialog as its
    // parent. The lambda uses members, so it must not outlive the dialog.
    if (!m_show)
        m_show = [this](const PreparedReport &report) {
            ReportPreview::showReport(report, m_dialogs, this);
        };
    setWindowTitle(caption);
    auto *title = FormFields::titleStrip(caption, this);
    m_strip = new ProgressStrip(QString(), ProgressStrip::Shown::Always, false, this);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"Sorgu Ekranı"_s);
    // The date fields keep the day on which the screen was opened, whereas the heading in
    // makeReport() asks the clock again when the report is made.
    const QDate today = clock.today();
    m_from = ReportScreenParts::dateInput(u"fromDateEdit"_s, today, page);
    m_to = ReportScreenParts::dateInput(u"toDateEdit"_s, today, page);
    m_date = ReportScreenParts::dateInput(u"dateEdit"_s, today, page);
    m_timeFrom = timeInput(u"fromTimeEdit"_s, QTime(6, 0), page);
    m_timeTo = timeInput(u"toTimeEdit"_s, QTime(23, 59), page);
    m_personnelFrom = FormFields::lineEdit(u"firstPersonnelNoEdit"_s, page);
    m_personnelTo = FormFields::lineEdit(u"lastPersonnelNoEdit"_s, page);
    m_name = FormFields::lineEdit(u"nameEdit"_s, page);
    m_title = FormFields::lineEdit(u"titleEdit"_s, page);
    m_company = PickList::create(u"companyCombo"_s, u"Şirket Adı"_s, page);
    m_department = PickList::create(u"departmentCombo"_s, u"Departman Adı"_s, page);
    m_section = PickList::create(u"sectionCombo"_s, u"Bölüm Adı"_s, page);
    m_group = PickList::create(u"groupCombo"_s, u"Grup Adı"_s, page);
    m_account = PickList::create(u"accountCombo"_s, u"Öğün Adı"_s, page);
    m_outcome = new QComboBox(page);
    m_outcome->setObjectName(u"outcomeCombo"_s);
    // The blank first entry is the current one at the start, so filter() passes an empty outcome
    // until the user picks another.
    m_outcome->addItems({QString(), PassageTexts::refused(), PassageTexts::entryGranted()});
    m_order = new QComboBox(page);
    m_order->setObjectName(u"orderCombo"_s);
    // filter() hands over the index of the chosen entry and not its text, so the position of each
    // entry in this list carries the meaning.
    m_order->addItems(PassageReport::orderEntries());
    m_order->setCurrentIndex(0);

    auto *form = new QFormLayout(page);
    // All three date fields exist for every kind, but only those in use join the form. The others
    // must be hidden, as a child widget outside the layout would otherwise be drawn over the
    // corner of the page.
    const bool daily = m_kind == PassageReport::DailyKind;
    if (daily) {
        form->addRow(u"Geçiş Tarihi"_s, m_date);
        m_from->hide();
        m_to->hide();
    } else {
        ReportScreenParts::addRangeRow(form, u"Geçiş Tarihi"_s, m_from, m_to);
        m_date->hide();
    }
    ReportScreenParts::addRangeRow(form, u"Geçiş Saati"_s, m_timeFrom, m_timeTo);
    ReportScreenParts::addRangeRow(form, u"Personel No"_s, m_personnelFrom, m_personnelTo);
    form->addRow(u"Adı Soyadı"_s, m_name);
    form->addRow(u"Ünvanı"_s, m_title);
    form->addRow(u"Şirketi"_s, m_company);
    form->addRow(u"Departmanı"_s, m_department);
    form->addRow(u"Bölümü"_s, m_section);
    form->addRow(u"Grubu"_s, m_group);
    form->addRow(u"Hesap Adı"_s, m_account);
    form->addRow(u"Geçiş Açıklama"_s, m_outcome);
    form->addRow(u"Sıralama Şekli"_s, m_order);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_strip);
    layout->addWidget(tabs, 1);
    layout->addLayout(ReportScreenParts::reportButtons(this, [this] { return makeReport(); }));
    EnterAsTabFilter::install(this);
    using DefinitionLists::List;
    // Needs the five boxes created above; each is paired with the definition list that supplies
    // its names.
    PickList::load(m_dm.database(),
                   {{m_account, List::Accounts},
                    {m_company, List::Companies},
                    {m_department, List::Departments},
                    {m_section, List::Sections},
                    {m_group, List::Groups}},
                   DefinitionLists::names, m_dialogs);
    emptyScratchTable();
}

void PassageReportDialog::open(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent)
{
    PassageReportDialog dialog(dm, dialogs, clock, parent);
    dialog.exec();
}

// The statement has no condition, so opening this screen removes every row of DURUM. A failure is
// shown in a message, but the screen still opens.
void PassageReportDialog::emptyScratchTable()
{
    UnitOfWork unit(m_dm.database());
    if (!unit.exec(u"DELETE FROM DURUM"_s) || !unit.commit())
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, unit.errorText());
}

// Reads the controls as they are now and changes nothing, so it may be called at any time after
// construction.
PassageReportFilter PassageReportDialog::filter() const
{
    PassageReportFilter f;
    f.kind = m_kind;
    const bool daily = m_kind == PassageReport::DailyKind;
    f.from = daily ? m_date->date() : m_from->date();
    // A daily report has a single date: it goes into from, and to stays a null date. For the other
    // kinds both ends of the range are filled.
    f.to = daily ? QDate() : m_to->date();
    f.timeFrom = m_timeFrom->time();
    f.timeTo = m_timeTo->time();
    f.personnelFrom = m_personnelFrom->text();
    f.personnelTo = m_personnelTo->text();
    f.name = m_name->text();
    f.title = m_title->text();
    f.company = PickList::chosen(m_company);
    f.department = PickList::chosen(m_department);
    f.section = PickList::chosen(m_section);
    f.group = PickList::chosen(m_group);
    f.account = PickList::chosen(m_account);
    f.outcome = m_outcome->currentText();
    f.order = m_order->currentIndex();
    return f;
}

// Returns true once the report has been handed to m_show, even when the list of rows is empty.
bool PassageReportDialog::makeReport()
{
    const PassageReportFilter f = filter();
    // The check comes before any reading, and a non-empty text is the reason for refusing. The
    // fields stay as typed, so the user can correct them.
    if (const QString bad = PassageReport::checkInput(f); !bad.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, bad);
        return false;
    }
    QString error;
    std::optional<QList<QVariantHash>> rows;
    // The filter was taken before the run starts, so the whole run works with one set of values.
    // When run() returns false, the method ends here without a message of its own.
    if (!m_strip->run([&](const Progress &progress) {
            rows = PassageReport::rows(m_dm.database(), f, m_clock, &error, progress);
        }))
        return false;
    // The heading is read only when the rows are there. A missing heading therefore stands for
    // either failure, and error holds the text of the step that failed.
    const auto heading = rows ? institutionHeading(m_dm.database(),
                                                   m_dm.session().activeInstitutionCode,
                                                   m_clock.today(), &error)
                              : std::nullopt;
    if (!heading) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        return false;
    }
    // Both optionals hold a value here, because a heading is never read without rows.
    m_show(ReportPreview::prepare(PassageReport::layout(m_kind), *heading, *rows, this));
    return true;
}
