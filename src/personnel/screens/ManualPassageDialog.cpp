/*
 * Edits passages in a form over the records of ManualPassage, with a list of all of them below.
 * The date, time, person and type editors are bound to record columns through RecordForm, while
 * the name, company, verdict and allowance boxes are read-only and filled by showDerived and
 * refreshGroup. Moving to another record, finishing an edit, adding a person and leaving the type
 * box all end in those two calls, because the form does not know these boxes. run() makes the
 * dialog, sets the signed-in user, and shows the screen only if start() could open the records.
 */
#include "ManualPassageDialog.h"

#include "DataModule.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "GridIcons.h"
#include "InstitutionStore.h"
#include "PersonSearchDialog.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "TypedValues.h"
#include "WindowSize.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Wraps the shared field factory to add the read-only state, which marks the boxes that rules fill
// instead of the operator.
QLineEdit *lineEdit(const QString &name, int maxLength, bool readOnly, QWidget *parent)
{
    QLineEdit *edit = FormFields::lineEdit(name, maxLength, parent);
    edit->setReadOnly(readOnly);
    return edit;
}

// The accessible name is needed because these areas are added to their form layout as whole rows,
// without a label that could name them.
QPlainTextEdit *textArea(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *area = new QPlainTextEdit(parent);
    area->setObjectName(name);
    area->setReadOnly(true);
    area->setMaximumHeight(50);
    area->setAccessibleName(accessibleName);
    return area;
}

// A date or time editor: empty is a null column, anything else must read in `format`.
void addMoment(RecordForm &form, QLineEdit *edit, const QString &column, bool date)
{
    // The format is fixed once here and copied into the writer below, so the lambdas stay valid
    // after this function returns. They also keep the bare editor pointer, so the editor must live
    // as long as the form uses it.
    const QString format = date ? DisplayFormats::dateFormat() : DisplayFormats::timeFormat();
    form.addField(
        column,
        [edit, date, format](const QVariant &value) {
            edit->setText(date ? value.toDate().toString(format) : value.toTime().toString(format));
        },
        [edit, date](QString *problem) -> QVariant {
            const QString text = edit->text().trimmed();
            // The null value still carries the type, QDate or QTime, so an emptied field is a
            // typed null and not an untyped variant.
            const QMetaType type = date ? QMetaType::fromType<QDate>()
                                        : QMetaType::fromType<QTime>();
            if (text.isEmpty())
                return QVariant(type);
            bool timeRead = false;
            // The two readers report failure differently: a bad date shows as an invalid QDate, a
            // bad time through the timeRead flag. The test below therefore asks a different
            // question for each kind.
            const QVariant value = date ? QVariant(TypedValues::readDate(text))
                                        : TypedValues::readTime(text, &timeRead);
            if (date ? !value.toDate().isValid() : !timeRead) {
                *problem = date ? u"Tarih gg.aa.yyyy biçiminde olmalı: %1"_s.arg(text)
                                : u"Saat ss:dd:nn biçiminde olmalı: %1"_s.arg(text);
                return {};
            }
            return value;
        });
}
} // namespace

// Builds the widgets first, then the RecordForm over the logic's records, then the bindings and
// the grid, and the signal connections last. Nothing is read from the passages table here; that
// waits for start(), so a caller can still replace the person picker or set the user beforehand.
ManualPassageDialog::ManualPassageDialog(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                                         const QString &dogyer, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_logic(db, dialogs, clock, dogyer, this)
{
    setWindowTitle(ManualPassage::caption());
    // The default picker keeps its own copy of the database handle, which shares the same
    // connection, but only a reference to dialogs, which must outlive this screen. setPersonPicker
    // replaces it.
    m_pickPerson = [db, &dialogs](QWidget *p) { return PersonSearchDialog::pick(db, dialogs, p); };

    auto *title = new QLabel(ManualPassage::caption(), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    title->setFont(titleFont);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"Parmak İzli - Kartlı - Yüz Tanımalı Giriş Çıkış İşlemi"_s);

    // The length limits follow the typed formats: gg.aa.yyyy takes 10 characters and ss:dd:nn
    // takes 8.
    m_date = lineEdit(u"dateEdit"_s, 10, false, page);
    m_person = lineEdit(u"personEdit"_s, 30, false, page);
    m_addPerson = new QPushButton(u"Ekle"_s, page);
    m_addPerson->setObjectName(u"addPersonButton"_s);
    m_personName = lineEdit(u"personNameEdit"_s, 100, true, page);
    m_personName->setAccessibleName(u"Adı Soyadı"_s);
    m_kind = lineEdit(u"kindEdit"_s, 60, true, page);
    m_kind->setAccessibleName(u"İşlem Adı"_s);
    m_company = lineEdit(u"companyEdit"_s, 90, true, page);
    m_department = lineEdit(u"departmentEdit"_s, 90, true, page);
    m_type = new QComboBox(page);
    m_type->setObjectName(u"typeCombo"_s);
    m_type->addItems(ManualPassage::types());
    // A combo box has no signal for losing the focus, so eventFilter watches for it and calls
    // typeLeft.
    m_type->installEventFilter(this);
    m_entryDate = lineEdit(u"entryDateEdit"_s, 10, false, page);
    m_entryTime = lineEdit(u"entryTimeEdit"_s, 8, false, page);
    m_exitDate = lineEdit(u"exitDateEdit"_s, 10, false, page);
    m_exitTime = lineEdit(u"exitTimeEdit"_s, 8, false, page);
    for (QLineEdit *edit : {m_date, m_entryDate, m_exitDate})
        edit->setPlaceholderText(u"gg.aa.yyyy"_s);
    for (QLineEdit *edit : {m_entryTime, m_exitTime})
        edit->setPlaceholderText(u"ss:dd:nn"_s);

    m_person->setMaximumWidth(120);
    m_kind->setMaximumWidth(120);
    // The person's whole name, "Ayşe Yılmaz" and longer, shows beside the number.
    m_personName->setMinimumWidth(fontMetrics().horizontalAdvance(u"Abdurrahman Karaosmanoğlu"_s)
                                  + 16);
    auto *personRow = new QHBoxLayout;
    personRow->addWidget(m_person);
    personRow->addWidget(m_addPerson);
    personRow->addWidget(m_personName, 1);
    personRow->addWidget(m_kind);
    auto *form = new QFormLayout;
    form->addRow(u"İşlem Tarihi"_s, m_date);
    form->addRow(u"Par/Kart No"_s, personRow);
    // The row's label names the box itself, not the buttons beside it.
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(personRow)))
        label->setBuddy(m_person);
    form->addRow(u"Şirketi"_s, m_company);
    form->addRow(u"Departmanı"_s, m_department);
    form->addRow(u"İşlem Tipi"_s, m_type);
    form->addRow(u"Giriş Tarihi"_s, m_entryDate);
    form->addRow(u"Giriş Saati"_s, m_entryTime);
    form->addRow(u"Çıkış Tarihi"_s, m_exitDate);
    form->addRow(u"Çıkış Saati"_s, m_exitTime);

    m_photo = new QLabel(page);
    m_photo->setObjectName(u"photoView"_s);
    // The fixed size doubles as the target size for scaling in refreshGroup, so it does not depend
    // on the layout having run.
    m_photo->setFixedSize(160, 200);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setAccessibleName(u"Resim"_s);

    auto *group = new QGroupBox(u"Tuvalet Geçiş Hakkı"_s, page);
    m_allowance = lineEdit(u"allowanceEdit"_s, 20, true, group);
    m_used = lineEdit(u"usedEdit"_s, 20, true, group);
    m_remaining = lineEdit(u"remainingEdit"_s, 20, true, group);
    m_minutesInside = lineEdit(u"minutesInsideEdit"_s, 20, true, group);
    m_subject = textArea(u"subjectView"_s, u"Konu"_s, group);
    m_result = textArea(u"resultView"_s, u"Açıklama"_s, group);
    auto *groupForm = new QFormLayout(group);
    groupForm->addRow(u"Geçiş Hakkı"_s, m_allowance);
    groupForm->addRow(u"Harcanan"_s, m_used);
    groupForm->addRow(u"Kalan"_s, m_remaining);
    groupForm->addRow(u"Tuvalette Geçirdiği Süre (dk)"_s, m_minutesInside);
    groupForm->addRow(m_subject);
    groupForm->addRow(m_result);

    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(form, 1);
    pageLayout->addWidget(m_photo, 0, Qt::AlignTop);
    pageLayout->addWidget(group);

    m_list = new QTableView(this);
    m_list->setObjectName(u"passageList"_s);
    m_list->setAccessibleName(u"Geçişler"_s);

    m_bar = new RecordCommandBar(this);
    m_bar->setAccessibleName(u"Ana Menü"_s);
    const QList<std::pair<QPushButton *, QString>> captions{{m_bar->firstButton(), u"İlk"_s},
                                                            {m_bar->priorButton(), u"Önce"_s},
                                                            {m_bar->nextButton(), u"Sonra"_s},
                                                            {m_bar->lastButton(), u"Son"_s},
                                                            {m_bar->newButton(), u"Yeni"_s}};
    for (const auto &[button, caption] : captions)
        button->setText(caption);
    // The form takes the records and the command bar together, so both must exist by now.
    // bindFields needs m_form and the editors above.
    m_form = new RecordForm(m_logic.records(), m_bar, dialogs, this);
    bindFields();
    // Entries and exits, allowed and refused passages, told apart at a glance by the main
    // window's own icons.
    static const GridIcons icons;
    // A missing icon is turned into an invalid variant, so a value without a picture yields no
    // icon value at all instead of an empty icon.
    const auto shown = [](const QIcon &icon) { return icon.isNull() ? QVariant() : QVariant(icon); };
    const auto typeIcon = [shown](const QVariant &type) -> QVariant {
        return shown(icons.passageKind(type.toString()));
    };
    const auto resultIcon = [shown](const QVariant &result) -> QVariant {
        return shown(icons.verdict(result.toString()));
    };
    const auto day = [](const QVariant &v) { return DisplayFormats::date(v.toDate()); };
    const auto time = [](const QVariant &v) { return DisplayFormats::time(v.toTime()); };
    // Each entry gives the heading, the record column and, where needed, a function that turns the
    // value into text. The type and verdict columns leave two places empty and pass an icon
    // function in the last one.
    m_form->setGrid(m_list, {{u"Sıra"_s, u"SIRAKOD"_s},
                             {u"İşlem Tarihi"_s, u"TARIH"_s, day},
                             {u"İşlem Tipi"_s, u"ISLEMTIPI"_s, {}, {}, typeIcon},
                             {u"Adı Soyadı"_s, u"ILGILIKISIAD"_s},
                             {u"Hesap Tipi"_s, u"BANKAAD"_s},
                             {u"Giriş Tarihi"_s, u"GIDISTARIHI"_s, day},
                             {u"Giriş Saati"_s, u"GELISSAAT"_s, time},
                             {u"Çıkış Tarihi"_s, u"DONUSTARIHI"_s, day},
                             {u"Çıkış Saati"_s, u"CIKISSAAT"_s, time},
                             {u"Açıklama"_s, u"ACIKLAMA"_s, {}, {}, resultIcon}});
    m_list->horizontalHeader()->setStretchLastSection(true);
    // One line per passage: "Giriş İzni Verildi Teşekkürler" is not broken in two.
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_form->enableWithRow(m_addPerson);

    connect(m_addPerson, &QPushButton::clicked, this, &ManualPassageDialog::addPerson);
    // A changed field of the passage refreshes the group as a move does.
    for (QLineEdit *edit : {m_date, m_person, m_entryDate, m_entryTime, m_exitDate, m_exitTime})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            // editingFinished comes on Enter or on losing the focus, not on each keystroke, so a
            // half-typed date is not read. It is not sent by setText either, so showing a record
            // does not run this. Without a current row takeEdits is not called, and when it
            // returns false the derived boxes stay as they are.
            if (m_logic.records().current() < 0 || !m_logic.takeEdits())
                return;
            showDerived();
            refreshGroup();
        });
    // The texts are set before the group is refreshed, because refreshGroup may stop at a message
    // box and the new record's details should already be visible behind it.
    connect(&m_logic.records(), &RecordScreen::currentChanged, this, [this] {
        showDerived();
        refreshGroup();
    });
    connect(m_bar, &RecordCommandBar::exitRequested, this, &ManualPassageDialog::reject);
    // After a save the signal's own text replaces the minutes box directly, without another
    // reading of the figures.
    connect(&m_logic, &ManualPassage::saved, m_minutesInside, &QLineEdit::setText);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_bar);
    layout->addWidget(tabs);
    layout->addWidget(m_list, 1);
    // Push buttons in a QDialog are auto-default, so Enter in an editor could click one of them.
    // The loop must come after the last button is made, the command bar's included, since it only
    // reaches existing children.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {1000, 700});
}

void ManualPassageDialog::run(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent)
{
    // The switch lives in the local file, as the main window reads it.
    QString error;
    // If the local database is not open, the main one is searched instead. An institution that is
    // not found gives an empty Record.
    const QSqlDatabase local = dm.localDatabase();
    const QString dogyer = InstitutionStore(local.isOpen() ? local : dm.database())
                               .find(dm.session().activeInstitutionCode, &error)
                               .value_or(InstitutionStore::Record{})
                               .dogyer;
    // A failed lookup is reported but does not end the run: the screen still opens, with whatever
    // dogyer the lookup left, empty if no record came back.
    if (!error.isEmpty())
        dialogs.message(Dialogs::Icon::Critical, ManualPassage::caption(), error);
    ManualPassageDialog dialog(dm.database(), dialogs, clock, dogyer, parent);
    // The user is set before start(), so the logic knows the name before it opens the records.
    dialog.m_logic.setSignedInUser(dm.session().auditName());
    if (dialog.start())
        dialog.exec();
}

bool ManualPassageDialog::start()
{
    return m_logic.open();
}

// Ties each editor to its column. The column names do not pair up as one might expect: the entry
// is GIDISTARIHI with GELISSAAT, the exit DONUSTARIHI with CIKISSAAT. The grid in the constructor
// uses the same pairs, so a change here must be made there too.
void ManualPassageDialog::bindFields()
{
    addMoment(*m_form, m_date, u"TARIH"_s, true);
    m_form->addText(m_person, u"ILGILIKISIKOD"_s);
    m_form->addChoice(m_type, u"ISLEMTIPI"_s);
    addMoment(*m_form, m_entryDate, u"GIDISTARIHI"_s, true);
    addMoment(*m_form, m_entryTime, u"GELISSAAT"_s, false);
    addMoment(*m_form, m_exitDate, u"DONUSTARIHI"_s, true);
    addMoment(*m_form, m_exitTime, u"CIKISSAAT"_s, false);
}

void ManualPassageDialog::showDerived()
{
    // The person's details and the verdict are set by rules, never typed.
    const QVariantMap v = m_logic.records().values();
    m_personName->setText(v.value(u"ILGILIKISIAD"_s).toString());
    m_kind->setText(v.value(u"ISLEMAD"_s).toString());
    m_company->setText(v.value(u"SIRKETI"_s).toString());
    m_department->setText(v.value(u"DEPARTMAN"_s).toString());
    // The subject is asked from the logic, unlike its neighbours, which are plain columns of the
    // current record.
    m_subject->setPlainText(m_logic.subject());
    m_result->setPlainText(v.value(u"ACIKLAMA"_s).toString());
}

void ManualPassageDialog::refreshGroup()
{
    if (m_logic.records().value(u"ILGILIKISIKOD"_s).toString().isEmpty())
        return;
    QPixmap photo;
    // Empty or unreadable picture data makes loadFromData fail, and the label is cleared so the
    // previous person's photograph does not remain. Scaling keeps the proportions: 400 by 400
    // becomes 160 by 160, and 300 by 600 becomes 100 by 200.
    if (photo.loadFromData(m_logic.photo()))
        m_photo->setPixmap(photo.scaled(m_photo->size(), Qt::KeepAspectRatio));
    else
        m_photo->clear();
    QString error;
    const std::optional<AllowanceFigures> figures = m_logic.figures(&error);
    // The error is tested before the optional, so a failed reading is reported and not mistaken
    // for the switched-off case, which is silent.
    if (!error.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Critical, ManualPassage::caption(),
                          u"Geçiş hakkı okunamadı.\n\nVeritabanının mesajı: "_s + error);
        return;
    }
    if (!figures)
        return; // switched off: the boxes keep what they show
    m_allowance->setText(figures->allowance);
    m_used->setText(figures->used);
    m_remaining->setText(figures->remaining);
    m_minutesInside->setText(figures->minutesInside);
}

void ManualPassageDialog::addPerson()
{
    // A cancelled search gives 0 and a refused person gives false; both leave the screen as it
    // was.
    const qint64 sira = m_pickPerson(this);
    if (sira == 0 || !m_logic.choosePerson(sira))
        return;
    // choosePerson works on the record behind the form, so the bound editors are refreshed first,
    // then the boxes the form does not know. The focus then goes to the type, and leaving that box
    // runs typeLeft.
    m_form->refresh();
    showDerived();
    refreshGroup();
    m_type->setFocus();
}

// Lets the logic apply its rule for the chosen type, then shows the outcome. Without a current row
// there is nothing to fill, so it returns before calling the logic.
void ManualPassageDialog::typeLeft()
{
    if (m_logic.records().current() < 0)
        return;
    m_logic.leaveType();
    m_form->refresh();
    showDerived();
    refreshGroup();
}

// Only observes: the event goes on to the base class and then to the combo box, so its normal
// focus handling is kept. Both the popup reason and the visible list are tested, so opening the
// list does not run the rule before a type is picked.
bool ManualPassageDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving "İşlem Tipi" fills the entry or the exit fields; its own list opening is no leave.
    if (watched == m_type && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
        && !m_type->view()->isVisible())
        typeLeft();
    return QDialog::eventFilter(watched, event);
}
