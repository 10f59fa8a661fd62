/*
 * Builds one definition screen for whichever kind it is given: the captions, the length limits and
 * the name column all come from the kind's info in Definitions. The constructor creates the
 * widgets, binds them to the records through a RecordForm and opens the records as its last step.
 * From then on the form and the command bar drive the screen.
 */
#include "DefinitionDialog.h"

#include "DataModule.h"
#include "DefinitionEditors.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "WindowSize.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace DefinitionEditors;
using FormFields::lineEdit;

DefinitionDialog::DefinitionDialog(Kind kind, QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_logic(std::move(db), dialogs, kind)
{
    const DefinitionLists::DefinitionKindInfo &info = m_logic.info();
    setWindowTitle(info.caption);

    QLabel *strip = FormFields::titleStrip(info.title, this);
    // Works on a copy, as a widget's font changes only through setFont: 10 points become 13.
    QFont bigger = strip->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
    strip->setFont(bigger);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, info.title);
    m_name = lineEdit(u"nameEdit"_s, info.nameLength, page);
    m_note = lineEdit(u"noteEdit"_s, info.noteLength, page);
    auto *form = new QFormLayout;
    QLineEdit *number = addNameRow(form, m_name, page);
    form->addRow(u"Açıklama"_s, m_note);
    m_list = listView(u"definitionList"_s, info.title, page);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(form);
    pageLayout->addWidget(m_list, 1);

    m_bar = new RecordCommandBar(this, RecordCommandBar::shortCaptions());
    m_form = new RecordForm(m_logic.records(), m_bar, dialogs, this);
    m_form->addDisplay(number, u"SIRA"_s);
    // Only the name column differs between the kinds; SIRA and ACIKLAMA are used for all of them.
    m_form->addText(m_name, info.nameColumn);
    m_form->addText(m_note, u"ACIKLAMA"_s);
    m_form->setGrid(m_list, {{u"Sıra no"_s, u"SIRA"_s},
                             {info.listCaption, info.nameColumn},
                             {u"Açıklama"_s, u"ACIKLAMA"_s}});
    // Lets the operator type the name of a new row at once.
    connect(&m_logic.records(), &RecordScreen::newRowStarted, m_name,
            qOverload<>(&QWidget::setFocus));
    connect(m_bar, &RecordCommandBar::exitRequested, this, &DefinitionDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(strip);
    layout->addWidget(tabs, 1);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {560, 420});

    // Opening earlier would let the records start a row before the editors and the focus
    // connection exist.
    m_logic.open();
}

DefinitionDialog::~DefinitionDialog() = default;

void DefinitionDialog::edit(Kind kind, DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    // Lives on the stack: exec() blocks until the screen is left, and the dialog with its records
    // object is gone when edit returns.
    DefinitionDialog screen(kind, dm.database(), dialogs, parent);
    screen.exec();
}
