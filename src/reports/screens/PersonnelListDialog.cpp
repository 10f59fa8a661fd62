/*
 * Collects the search fields of a personnel list and turns them into a prepared report. The
 * constructor builds the form and fills the pick lists from the database. makeReport() then runs
 * filter(), the input check, the reading of the rows, the heading and the layout in that order,
 * stopping with a message at the first failure. The report kind, copied from the session at
 * construction, goes into both the filter and the choice of layout, so the two agree.
 */
#include "PersonnelListDialog.h"

#include "DataModule.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "InstitutionHeading.h"
#include "PickList.h"
#include "ReportPreview.h"
#include "ReportScreenParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const auto caption = u"Personel Raporları"_s;
} // namespace

PersonnelListDialog::PersonnelListDialog(DataModule &dm, Dialogs &dialogs, QDate printDate,
                                         QWidget *parent, ShowReport show)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_printDate(printDate)
    , m_show(std::move(show))
    , m_kind(dm.session().reportKind)
{
    // Without a given callback the report opens in the print preview on top of this dialog. The
    // lambda uses members and must not outlive the dialog.
    if (!m_show)
        m_show = [this](const PreparedReport &report) {
            ReportPreview::showReport(report, m_dialogs, this);
        };
    using FormFields::lineEdit;
    using namespace ReportScreenParts;
    setWindowTitle(caption);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"Sorgu Ekranı"_s);
    m_numberFrom = lineEdit(u"firstNumberEdit"_s, page);
    m_numberTo = lineEdit(u"lastNumberEdit"_s, page);
    m_firstName = lineEdit(u"firstNameEdit"_s, page);
    m_lastName = lineEdit(u"lastNameEdit"_s, page);
    m_title = lineEdit(u"titleEdit"_s, page);
    m_company = PickList::create(u"companyCombo"_s, u"Şirket Adı"_s, page);
    m_department = PickList::create(u"departmentCombo"_s, u"Departman Adı"_s, page);
    m_section = PickList::create(u"sectionCombo"_s, u"Bölüm Adı"_s, page);
    m_group = PickList::create(u"groupCombo"_s, u"Grup Adı"_s, page);
    m_order = new QComboBox(page);
    m_order->setObjectName(u"orderCombo"_s);
    // The filter carries the index of the chosen entry, so reordering these entries changes what a
    // choice means.
    m_order->addItems(PersonnelList::orderEntries());
    m_order->setCurrentIndex(0);

    auto *form = new QFormLayout(page);
    addRangeRow(form, u"Parmak Kart No"_s, m_numberFrom, m_numberTo);
    form->addRow(u"Adı"_s, m_firstName);
    form->addRow(u"Soyadı"_s, m_lastName);
    form->addRow(u"Ünvanı"_s, m_title);
    form->addRow(u"Şirketi"_s, m_company);
    form->addRow(u"Departmanı"_s, m_department);
    form->addRow(u"Bölümü"_s, m_section);
    form->addRow(u"Grubu"_s, m_group);
    form->addRow(u"Sıralama Şekli"_s, m_order);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FormFields::titleStrip(caption, this));
    layout->addWidget(tabs, 1);
    // The button gets the result of makeReport() through this callback, so its return value must
    // tell a refused or failed list from a finished one.
    layout->addLayout(reportButtons(this, [this] { return makeReport(); }));
    EnterAsTabFilter::install(this);
    using DefinitionLists::List;
    // Comes after the boxes are created, since it receives pointers to them; each box is paired
    // with its definition list.
    PickList::load(m_dm.database(),
                   {{m_company, List::Companies},
                    {m_department, List::Departments},
                    {m_section, List::Sections},
                    {m_group, List::Groups}},
                   DefinitionLists::names, m_dialogs);
}

void PersonnelListDialog::open(DataModule &dm, Dialogs &dialogs, QDate printDate, QWidget *parent)
{
    PersonnelListDialog dialog(dm, dialogs, printDate, parent);
    dialog.exec();
}

// The texts are passed on exactly as typed, without trimming or conversion; judging them is left
// to the input check in makeReport().
PersonnelListFilter PersonnelListDialog::filter() const
{
    PersonnelListFilter f;
    f.kind = m_kind;
    f.numberFrom = m_numberFrom->text();
    f.numberTo = m_numberTo->text();
    f.firstName = m_firstName->text();
    f.lastName = m_lastName->text();
    f.title = m_title->text();
    f.company = PickList::chosen(m_company);
    f.department = PickList::chosen(m_department);
    f.section = PickList::chosen(m_section);
    f.group = PickList::chosen(m_group);
    f.order = m_order->currentIndex();
    return f;
}

bool PersonnelListDialog::makeReport()
{
    const PersonnelListFilter f = filter();
    // An empty text means the input is accepted. Anything else is shown as a warning before the
    // database is read.
    if (const QString bad = PersonnelList::checkInput(f); !bad.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, bad);
        return false;
    }
    QString error;
    const auto rows = PersonnelList::rows(m_dm.database(), f, &error);
    // Skipped when the rows could not be read, so the single test below covers both steps and
    // error keeps the text of the first failure. The heading takes the date given by the caller,
    // not the current day.
    const auto heading = rows ? institutionHeading(m_dm.database(),
                                                   m_dm.session().activeInstitutionCode,
                                                   m_printDate, &error)
                              : std::nullopt;
    if (!heading) {
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        return false;
    }
    // Dereferencing both is valid because a heading implies rows. An empty list is passed on too,
    // and the method still returns true.
    m_show(ReportPreview::prepare(PersonnelList::layout(m_kind), *heading, *rows, this));
    return true;
}
