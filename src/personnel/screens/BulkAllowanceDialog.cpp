/*
 * Collects a date range, a card number range, five pick list filters and an amount, and lets
 * BulkAllowance write the allowance rows for them. Starting has two phases: start() takes the
 * input and may refuse it with a message, then writeAll() does the writing inside the progress
 * strip. The strip's running state is what locks the screen against leaving or a second start. A
 * complete run closes the dialog, while a failed one reports how far it got and leaves it open.
 */
#include "BulkAllowanceDialog.h"

#include "AccessibleNames.h"
#include "DefinitionLists.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "PickList.h"
#include "ProgressStrip.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const auto kCaption = u"Toplu Tuvalet Hakkı Ver"_s;

// A date typed as the placeholder shows.
QLineEdit *dateInput(const QString &name, QWidget *parent)
{
    QLineEdit *edit = FormFields::lineEdit(name, 10, parent);
    edit->setPlaceholderText(u"gg.aa.yyyy"_s);
    return edit;
}
} // namespace

// m_db and m_grant get copies of one QSqlDatabase, which share the same connection: the pick lists
// and the grant work on the same database.
BulkAllowanceDialog::BulkAllowanceDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_db(db)
    , m_grant(db)
{
    setWindowTitle(kCaption);
    QLabel *title = FormFields::titleStrip(kCaption, this);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, kCaption);
    m_fromDate = dateInput(u"fromDateEdit"_s, page);
    m_toDate = dateInput(u"toDateEdit"_s, page);
    m_firstCardNo = FormFields::lineEdit(u"firstCardNoEdit"_s, 11, page);
    m_lastCardNo = FormFields::lineEdit(u"lastCardNoEdit"_s, 11, page);
    m_account = PickList::create(u"accountCombo"_s, u"Öğün Adı"_s, page);
    m_company = PickList::create(u"companyCombo"_s, u"Şirket Adı"_s, page);
    m_department = PickList::create(u"departmentCombo"_s, u"Departman Adı"_s, page);
    m_section = PickList::create(u"sectionCombo"_s, u"Bölüm Adı"_s, page);
    m_group = PickList::create(u"groupCombo"_s, u"Grup Adı"_s, page);
    m_amount = new QSpinBox(page);
    m_amount->setObjectName(u"amountSpin"_s);
    m_amount->setRange(0, 9999);
    m_amount->setValue(1);

    auto *range = new QHBoxLayout;
    range->addWidget(m_firstCardNo);
    range->addWidget(m_lastCardNo);
    auto *form = new QFormLayout(page);
    form->addRow(u"Tarihinden"_s, m_fromDate);
    form->addRow(u"Tarihine"_s, m_toDate);
    AccessibleNames::addRangeRow(form, u"Personel No"_s, m_firstCardNo, m_lastCardNo, range);
    form->addRow(u"Hesap Adı"_s, m_account);
    form->addRow(u"Şirketi"_s, m_company);
    form->addRow(u"Departman"_s, m_department);
    form->addRow(u"Bölüm"_s, m_section);
    form->addRow(u"Grubu"_s, m_group);
    form->addRow(u"Miktar"_s, m_amount);
    // A row of boxes gets no buddy from the form: the first box takes the label.
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(range)))
        label->setBuddy(m_firstCardNo);

    m_strip = new ProgressStrip(u"İşlem Durumu"_s, ProgressStrip::Shown::WhileRunningOrCounted,
                                false, this);
    m_start = new QPushButton(u"İşlemi Başlat"_s, this);
    m_start->setObjectName(u"startButton"_s);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit box
    // could then press one. Here Enter is meant to move on to the next box, not to start the
    // grant.
    m_start->setAutoDefault(false);
    m_close = new QPushButton(u"Kapat"_s, this);
    m_close->setObjectName(u"closeButton"_s);
    m_close->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &BulkAllowanceDialog::startGrant);
    // Goes through the overridden reject(), so the button obeys the same lock as Escape.
    connect(m_close, &QPushButton::clicked, this, &BulkAllowanceDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_strip, 1);
    bottom->addWidget(m_start);
    bottom->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);

    EnterAsTabFilter::install(this);
    loadPickLists();
}

void BulkAllowanceDialog::grant(const QSqlDatabase &db, Dialogs &dialogs, QWidget *parent)
{
    BulkAllowanceDialog dialog(db, dialogs, parent);
    dialog.exec();
}

void BulkAllowanceDialog::loadPickLists()
{
    using DefinitionLists::List;
    // Pairs each box with the list that fills it. A further filter needs its pair here as well as
    // a form row and a line in input().
    PickList::load(m_db,
                   {{m_account, List::Accounts},
                    {m_company, List::Companies},
                    {m_department, List::Departments},
                    {m_section, List::Sections},
                    {m_group, List::Groups}},
                   DefinitionLists::names, m_dialogs);
}

BulkAllowanceInput BulkAllowanceDialog::input() const
{
    BulkAllowanceInput in;
    in.fromDate = m_fromDate->text();
    in.toDate = m_toDate->text();
    in.firstCardNo = m_firstCardNo->text();
    in.lastCardNo = m_lastCardNo->text();
    in.account = PickList::chosen(m_account);
    in.company = PickList::chosen(m_company);
    in.department = PickList::chosen(m_department);
    in.section = PickList::chosen(m_section);
    in.group = PickList::chosen(m_group);
    in.amount = m_amount->value();
    return in;
}

bool BulkAllowanceDialog::isWriting() const
{
    return m_strip->isRunning();
}

// Disabling the close button is not enough: Escape and the window's own close button also end in
// reject(). When it does nothing the dialog stays visible, and QDialog then ignores the close
// event.
void BulkAllowanceDialog::reject()
{
    if (!isWriting())
        QDialog::reject();
}

void BulkAllowanceDialog::startGrant()
{
    if (isWriting())
        return;
    QString error;
    // Runs before anything is disabled, so a refusal leaves the screen as the operator filled it
    // in, ready to be corrected.
    if (!m_grant.start(input(), &error)) {
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, error);
        return;
    }
    // Stays false unless writeAll() reports success, so a run that never got to it counts as
    // failed.
    bool ok = false;
    setWriting(true);
    // The lambda writes to locals by reference and ok is read right after, so run() has to return
    // only when the writing is over.
    m_strip->run([&](const Progress &progress) { ok = m_grant.writeAll(&error, progress); });
    setWriting(false);
    if (!ok) {
        // Starting again would give the persons before a second row: say how far it got.
        m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s,
                          u"%1 personelden %2 personele hak verildi; işlem durduruldu.\r%3"_s
                              .arg(m_grant.total())
                              .arg(m_grant.written())
                              .arg(error));
        return;
    }
    m_dialogs.message(Dialogs::Icon::Information, windowTitle(), m_grant.doneText());
    accept();
}

// Finds the inputs by type, through all levels down to the tab page, so a new edit, combo or spin
// box is locked without being named here. Unlocking enables every one of them, also a box that was
// disabled for another reason before.
void BulkAllowanceDialog::setWriting(bool writing)
{
    for (QWidget *input : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(input) || qobject_cast<QComboBox *>(input)
            || qobject_cast<QSpinBox *>(input))
            input->setEnabled(!writing);
    }
    m_start->setEnabled(!writing);
    m_close->setEnabled(!writing);
}
