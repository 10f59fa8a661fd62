#include "PersonnelRegisterDialog.h"

#include "AccessibleNames.h"
#include "DbRules.h"
#include "DefinitionDialog.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "EnterAsTab.h"
#include "FileDialogs.h"
#include "FormFields.h"
#include "GridColumns.h"
#include "GridIcons.h"
#include "PersonPhoto.h"
#include "PersonnelRegister.h"
#include "PickList.h"
#include "RecordForm.h"
#include "RecordScreen.h"
#include "RegisterQuickSearch.h"
#include "RegisterSearchModel.h"
#include "SmackBioTerminal.h"
#include "TypedValues.h"
#include "WindowSize.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using FormFields::button;

namespace {

// A form row whose label names its editor for screen readers.
void addRow(QFormLayout *form, const QString &label, QWidget *editor, QWidget *field = nullptr)
{
    auto *l = new QLabel(label);
    AccessibleNames::label(l, editor);
    form->addRow(l, field ? field : editor);
}

// The holder starts without a parent and receives one when the form layout takes it in. Adding the
// widgets to its layout moves them under the holder, whatever parent they were created with.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return holder;
}

QVariant readDate(const QLineEdit *edit, const QString &label, QString *problem)
{
    const QString typed = edit->text().trimmed();
    const QDate date = TypedValues::readDate(typed);
    if (!typed.isEmpty() && !date.isValid())
        *problem = u"%1 için geçerli bir tarih giriniz (gg.aa.yyyy)."_s.arg(label);
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}
} // namespace

PersonnelRegisterDialog::PersonnelRegisterDialog(QSqlDatabase db, Dialogs &dialogs,
                                                 const Clock &clock, TerminalMaker makeTerminal,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_register(std::make_unique<PersonnelRegister>(db, dialogs, clock))
    , m_makeTerminal(std::move(makeTerminal))
{
    setWindowTitle(u"Personel Kayıt Ekranı  "_s);
    m_pickPhoto = [](QWidget *p) {
        return FileDialogs::openFile(p, PersonPhoto::dialogTitle(), PersonPhoto::fileFilter());
    };
    m_openDefinition = [db, &dialogs](DefinitionLists::List list, QWidget *parent) {
        using Kind = DefinitionDialog::Kind;
        for (Kind kind : {Kind::Company, Kind::Department, Kind::Section, Kind::Group}) {
            if (DefinitionLists::info(kind).pickList == list) {
                DefinitionDialog screen(kind, db, dialogs, parent);
                screen.exec();
            }
        }
    };
    m_search = new RegisterSearchModel(db, this);
    m_personForm = new RecordForm(m_register->persons(), nullptr, dialogs, this);
    m_allowanceForm = new RecordForm(m_register->allowances(), nullptr, dialogs, this);

    auto *strip = new QWidget(this);
    strip->setObjectName(u"titleStrip"_s);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->addWidget(new QLabel(PersonnelRegister::caption(), strip));
    stripLayout->addStretch();
    m_name = new QLabel(strip);
    m_name->setObjectName(u"personNameLabel"_s);
    stripLayout->addWidget(m_name);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(u"personPages"_s);
    pages->addTab(scrollable(buildGeneralPage()), u"Genel Özellikler"_s);
    pages->addTab(scrollable(buildIdentityPage()), u"Personel Nüfus Bilgileri"_s);
    pages->addTab(scrollable(buildAllowancePage()), u"Tuvalet Geçiş Saatlari"_s);
    pages->addTab(scrollable(buildPassagePage()), u"Tuvalet Geçiş Bilgileri"_s);

    auto *search = new QTabWidget(this);
    search->addTab(buildSearchPage(), u"Arama Ekranı"_s);
    auto *split = new QSplitter(this);
    split->addWidget(search);
    split->addWidget(pages);
    split->setStretchFactor(1, 1);

    m_emptyHint = new QLabel(PersonnelRegister::howToAddPersons().replace(u'\r', u'\n'), this);
    m_emptyHint->setObjectName(u"emptyRegisterHint"_s);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setFrameShape(QFrame::StyledPanel);
    m_emptyHint->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildCommandBar());
    layout->addWidget(strip);
    layout->addWidget(m_emptyHint);
    layout->addWidget(split, 1);

    connect(&m_register->persons(), &RecordScreen::currentChanged, this,
            &PersonnelRegisterDialog::showPerson);
    connect(m_register.get(), &PersonnelRegister::personEdited, this, [this] {
        m_personForm->refresh();
        updateTitle();
    });
    connect(m_register.get(), &PersonnelRegister::allowanceEdited, m_allowanceForm,
            &RecordForm::refresh);
    // Typed or set from outside (a screen reader), the name shows in the title strip at once.
    for (QLineEdit *name : {m_adi, m_soyadi})
        connect(name, &QLineEdit::textChanged, this, &PersonnelRegisterDialog::updateTitle);

    for (const auto &[list, box] : std::as_const(m_lists))
        loadList(list);
    loadAccounts();
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {1100, 700});
    readSearchList();
    m_register->open();
    pages->setCurrentIndex(0);
    showPerson();
}

// The destructor is defined here because m_register is a unique_ptr, and deleting its object needs
// the complete type included above.
PersonnelRegisterDialog::~PersonnelRegisterDialog() = default;

void PersonnelRegisterDialog::browse(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                                     TerminalMaker makeTerminal, QWidget *parent,
                                     ListOpener openList, PersonReportOpener openPersonReport)
{
    PersonnelRegisterDialog dialog(std::move(db), dialogs, clock, std::move(makeTerminal), parent);
    dialog.setListOpener(std::move(openList));
    dialog.setPersonReportOpener(std::move(openPersonReport));
    dialog.exec();
}

void PersonnelRegisterDialog::setListOpener(ListOpener opener)
{
    m_openList = std::move(opener);
    m_reportsButton->setEnabled(bool(m_openList) || bool(m_openPersonReport));
}

void PersonnelRegisterDialog::setPersonReportOpener(PersonReportOpener opener)
{
    m_openPersonReport = std::move(opener);
    // The entry exists only for those given an opener, so an operator's menu holds the lists.
    if (m_openPersonReport && !m_personReportAction) {
        QMenu *menu = m_reportsButton->menu();
        menu->addSeparator();
        m_personReportAction = menu->addAction(u"Kişisel Veri Raporu"_s);
        m_personReportAction->setObjectName(u"personReportAction"_s);
        connect(m_personReportAction, &QAction::triggered, this, [this] {
            if (!m_openPersonReport)
                return;
            if (!m_register->hasPerson()) {
                m_dialogs.message(Dialogs::Icon::Warning, u"Kişisel Veri Raporu"_s,
                                  u"Raporu alınacak personel seçili değil."_s);
                return;
            }
            m_openPersonReport(m_register->persons().value(u"SIRA"_s), this);
        });
    }
    if (m_personReportAction)
        m_personReportAction->setEnabled(bool(m_openPersonReport));
    m_reportsButton->setEnabled(bool(m_openList) || bool(m_openPersonReport));
}

void PersonnelRegisterDialog::setDefinitionOpener(DefinitionOpener opener)
{
    m_openDefinition = std::move(opener);
    // Without an opener the add buttons would do nothing when clicked, so they are enabled and
    // disabled together with it.
    for (QWidget *add : std::as_const(m_addButtons))
        add->setEnabled(bool(m_openDefinition));
}

QWidget *PersonnelRegisterDialog::buildCommandBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"commandBar"_s);
    bar->setAccessibleName(u"İşlem Çubuğu"_s);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    PersonnelRegister &reg = *m_register;
    const QList<std::tuple<QString, QString, std::function<void()>>> commands{
        {u"firstButton"_s, u"İlk Kayıt"_s, [&reg] { reg.first(); }},
        {u"priorButton"_s, u"Önceki kayıt"_s, [&reg] { reg.previous(); }},
        {u"nextButton"_s, u"Sonraki Kayıt"_s, [&reg] { reg.next(); }},
        {u"lastButton"_s, u"Son Kayıt"_s, [&reg] { reg.last(); }},
        {u"newButton"_s, u"Yeni"_s, {}},
        // The list shows a saved name or a deleted person at once.
        {u"saveButton"_s, u"Bilgileri Kaydet"_s,
         [this] {
             const QVariant sira = currentSira();
             if (m_register->save())
                 readSearchList(sira);
         }},
        {u"deleteButton"_s, u"Kayıt Sil"_s,
         [this] {
             const QVariant sira = currentSira();
             if (m_register->remove())
                 readSearchList(sira);
         }},
    };
    for (const auto &[name, caption, action] : commands) {
        QPushButton *b = button(name, caption, bar);
        layout->addWidget(b);
        if (action)
            connect(b, &QPushButton::clicked, this, action);
        else
            b->setEnabled(false); // persons come from the imports
    }
    auto *reports = new QToolButton(bar);
    reports->setObjectName(u"reportsButton"_s);
    reports->setText(u"Raporlar {Dökümler}"_s);
    // A menu button rather than an instant popup: only then is the menu a child of the button
    // for screen readers and desktop test tools, which reach its entries by name. A press on
    // the button itself opens the menu as well, once the press has returned.
    reports->setPopupMode(QToolButton::MenuButtonPopup);
    connect(reports, &QToolButton::clicked, reports,
            [reports] { QTimer::singleShot(0, reports, &QToolButton::showMenu); });
    auto *menu = new QMenu(reports);
    const QStringList entries{u"Personel Listesi"_s,        u"Personel Telefon Listesi"_s,
                              u"Personel Şirket Listesi"_s, u"Personel Departman Listesi"_s,
                              u"Personel Bölümü Listesi"_s, u"Personel Grup Listesi"_s};
    for (int i = 0; i < entries.size(); ++i) {
        const int kind = i + 1;
        connect(menu->addAction(entries[i]), &QAction::triggered, this, [this, kind] {
            if (m_openList)
                m_openList(kind, this);
        });
    }
    reports->setMenu(menu);
    reports->setEnabled(false); // until a list opener is given
    m_reportsButton = reports;
    layout->addWidget(reports);
    QPushButton *close = button(u"closeButton"_s, u"Kapat"_s, bar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close);
    layout->addStretch();
    return bar;
}

QWidget *PersonnelRegisterDialog::buildSearchPage()
{
    auto *page = new QWidget(this);
    auto *find = new QLineEdit(page);
    find->setObjectName(u"searchEdit"_s);
    auto *list = new QTableView(page);
    m_searchList = list;
    list->setObjectName(u"searchList"_s);
    list->setAccessibleName(u"Personel Arama Listesi"_s);
    list->setModel(m_search);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    fitColumnsToTexts(list);
    // Every change searches, typed or set from outside (a screen reader, a test tool); the
    // upper-cased text is set back once and searches in its own turn.
    connect(find, &QLineEdit::textChanged, this, [this, find](const QString &typed) {
        const QString upper = RegisterQuickSearch::turkishUpper(typed);
        if (upper != typed) {
            const int cursor = find->cursorPosition();
            find->setText(upper);
            find->setCursorPosition(cursor);
            return;
        }
        m_typed = upper;
        m_search->search(upper);
        // The list is searched first: its first person becomes current, and is highlighted.
        if (!m_register->setSearch(upper, m_search->siraAt(0)))
            showPerson();
    });
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) {
                if (now.isValid())
                    m_register->goTo(m_search->siraAt(now.row()));
            });
    auto *form = new QFormLayout;
    addRow(form, u"Arama"_s, find);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(list, 1);
    return page;
}

QVariant PersonnelRegisterDialog::currentSira() const
{
    return m_register->hasPerson() ? m_register->persons().value(u"SIRA"_s) : QVariant();
}

void PersonnelRegisterDialog::readSearchList(const QVariant &sira)
{
    QString error;
    const bool read = sira.isValid() ? m_search->readPerson(sira, &error)
                                     : m_search->readRegister(&error);
    if (!read)
        m_dialogs.message(Dialogs::Icon::Critical, PersonnelRegister::caption(),
                          u"Personel listesi okunamadı.\n\nVeritabanının mesajı: "_s + error);
    m_search->search(m_typed);
}

// Creates an editor and binds it to its column in one step, so a field made here needs no loading
// or saving code elsewhere. The dialog is just the first parent; the layout that takes the editor
// moves it to its page.
QLineEdit *PersonnelRegisterDialog::text(const QString &name, const QString &column, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    m_personForm->addText(edit, column);
    return edit;
}

QLineEdit *PersonnelRegisterDialog::date(const QString &name, const QString &column,
                                         const QString &label)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setPlaceholderText(u"gg.aa.yyyy"_s);
    edit->setMaxLength(10);
    m_personForm->addField(
        column,
        [edit](const QVariant &value) { edit->setText(DisplayFormats::date(value.toDate())); },
        [edit, label](QString *problem) { return readDate(edit, label, problem); });
    return edit;
}

QComboBox *PersonnelRegisterDialog::choice(const QString &name, const QString &column,
                                           const QStringList &items)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    // The empty first item lets the operator leave the column without one of the listed values.
    box->addItem(QString());
    box->addItems(items);
    m_personForm->addChoice(box, column);
    return box;
}

QComboBox *PersonnelRegisterDialog::pickList(DefinitionLists::List list, const QString &name,
                                             const QString &column, const QString &caption)
{
    PickBox *box = PickList::create(name, caption, this);
    // A name the definitions no longer hold is still the person's: it is offered too, so the
    // box shows it and a save leaves it as it is.
    m_personForm->addField(
        column,
        [box](const QVariant &value) {
            const QString name = value.toString();
            if (!name.isEmpty() && box->findText(name) < 0)
                box->addItem(name);
            box->setCurrentIndex(std::max(0, box->findText(name)));
        },
        [box](QString *) { return RecordForm::textOrNull(PickList::chosen(box)); });
    m_lists.append({list, box});
    return box;
}

QWidget *PersonnelRegisterDialog::buildGeneralPage()
{
    using DefinitionLists::List;
    auto *page = new QWidget(this);
    auto *general = new QGroupBox(u"Genel Bilgiler"_s, page);
    auto *kartNo = new QLineEdit(general);
    kartNo->setObjectName(u"cardNoEdit"_s);
    kartNo->setMaxLength(11);
    m_personForm->addField(
        u"KARTNO"_s,
        [kartNo](const QVariant &value) { kartNo->setText(DbRules::wholeNumberText(value)); },
        [kartNo](QString *problem) {
            const QString typed = kartNo->text().trimmed();
            bool ok = false;
            const qint64 number = typed.toLongLong(&ok);
            if (typed.isEmpty())
                return QVariant(QMetaType::fromType<int>());
            if (!ok || number < std::numeric_limits<qint32>::min()
                || number > std::numeric_limits<qint32>::max()) {
                *problem = u"Par./Kart No en fazla 2147483647 olabilen bir tam sayı olmalıdır."_s;
                return QVariant();
            }
            return QVariant(int(number));
        });
    m_sira = new QLineEdit(general);
    m_sira->setObjectName(u"siraEdit"_s);
    m_sira->setReadOnly(true);
    m_sira->setAccessibleName(u"Sıra"_s);
    m_adi = text(u"firstNameEdit"_s, u"ADI"_s, 40);
    m_soyadi = text(u"surnameEdit"_s, u"SOYADI"_s, 40);
    m_soyadi->setAccessibleName(u"Soyadı"_s);
    QLineEdit *card = text(u"cardDefinitionEdit"_s, u"OZELNOT5"_s, 60);
    QPushButton *define = button(u"defineCardButton"_s, u"Tanımla"_s, general);
    connect(define, &QPushButton::clicked, this, [this] {
        const std::unique_ptr<SmackBioTerminal> smackBio = m_makeTerminal.smackBio
                                                               ? m_makeTerminal.smackBio()
                                                               : nullptr;
        const std::unique_ptr<ZkTerminal> zk = m_makeTerminal.zk ? m_makeTerminal.zk() : nullptr;
        if (smackBio || zk)
            m_register->registerCard(zk.get(), smackBio.get());
    });
    auto *form = new QFormLayout(general);
    addRow(form, u"Par./Kart No"_s, kartNo, row({kartNo, m_sira}));
    addRow(form, u"Adı/Soyadı"_s, m_adi, row({m_adi, m_soyadi}));
    addRow(form, u"Kart No Tanım"_s, card, row({card, define}));
    const QList<std::tuple<List, QString, QString, QString, QString, QString>> lists{
        {List::Companies, u"companyCombo"_s, u"SIRKETI"_s, u"Şirket"_s, u"Şirket Adı"_s,
         u"addCompanyButton"_s},
        {List::Departments, u"departmentCombo"_s, u"DEPARTMANI"_s, u"Departman"_s,
         u"Departman Adı"_s, u"addDepartmentButton"_s},
        {List::Sections, u"sectionCombo"_s, u"BOLUMU"_s, u"Bölüm"_s, u"Bölüm Adı"_s,
         u"addSectionButton"_s},
        {List::Groups, u"groupCombo"_s, u"GRUBU"_s, u"Grubu"_s, u"Grup Adı"_s, u"addGroupButton"_s},
    };
    for (const auto &[list, name, column, label, caption, addName] : lists) {
        QComboBox *box = pickList(list, name, column, caption);
        QPushButton *add = button(addName, u"Ekle"_s, general);
        // Named by its caption like every button; the description tells the four apart.
        add->setAccessibleDescription(u"%1 Ekle"_s.arg(label));
        m_addButtons.append(add);
        connect(add, &QPushButton::clicked, this, [this, list = list] {
            if (!m_openDefinition)
                return;
            m_openDefinition(list, this);
            loadList(list);
        });
        addRow(form, label, box, row({box, add}));
    }
    addRow(form, u"Başl. Tarihi"_s, date(u"startDateEdit"_s, u"BASTAR"_s, u"Başl. Tarihi"_s));
    addRow(form, u"Bit. Tarihi"_s, date(u"endDateEdit"_s, u"BITTAR"_s, u"Bit. Tarihi"_s));

    auto *contact = new QGroupBox(u"İletişim Bilgileri"_s, page);
    auto *address = new QPlainTextEdit(contact);
    address->setObjectName(u"addressEdit"_s);
    address->setMaximumHeight(60);
    m_personForm->addText(address, u"ADRES"_s, 240, u"Adresi"_s);
    QLineEdit *district = text(u"districtEdit"_s, u"ILCE"_s, 40);
    QLineEdit *city = text(u"cityEdit"_s, u"IL"_s, 40);
    city->setAccessibleName(u"İl"_s);
    auto *noTrigger = new QCheckBox(u"Personel Turnikeden Geçmesin Tetiklemeyi Kapat"_s, contact);
    noTrigger->setObjectName(u"noTriggerCheck"_s);
    m_personForm->addField(
        u"TETIK"_s,
        [noTrigger](const QVariant &value) { noTrigger->setChecked(DbRules::isTrue(value)); },
        [noTrigger](QString *) { return QVariant(DbRules::flagText(noTrigger->isChecked())); });
    auto *contactForm = new QFormLayout(contact);
    addRow(contactForm, u"Adresi"_s, address);
    addRow(contactForm, u"İlçe / İl"_s, district, row({district, city}));
    addRow(contactForm, u"İletişim Tel"_s, text(u"phoneEdit"_s, u"TEL"_s, 40));
    addRow(contactForm, u"Cep Tel"_s, text(u"mobileEdit"_s, u"CEPTEL"_s, 40));
    addRow(contactForm, u"E-Mail"_s, text(u"emailEdit"_s, u"EMAIL"_s, 40));
    addRow(contactForm, u"Yak. Ad Soyad"_s, text(u"relativeNameEdit"_s, u"YAKINIAD"_s, 30));
    addRow(contactForm, u"Yakını Tel"_s, text(u"relativePhoneEdit"_s, u"YAKINITEL"_s, 30));
    contactForm->addRow(noTrigger);

    auto *photoBox = new QGroupBox(u"Personel Resim Ekle"_s, page);
    m_photo = new QLabel(photoBox);
    m_photo->setObjectName(u"photoView"_s);
    m_photo->setAccessibleName(u"Personel Resmi"_s);
    m_photo->setFixedSize(200, 150);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setScaledContents(true); // shown stretched
    m_personForm->addField(
        u"RESIM"_s,
        [this](const QVariant &value) {
            m_photoBytes = value.toByteArray();
            showPhoto();
        },
        [this](QString *) {
            return m_photoBytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                          : QVariant(m_photoBytes);
        });
    m_photo->setContextMenuPolicy(Qt::ActionsContextMenu);
    const QList<std::pair<QString, std::function<void()>>> photoMenu{
        {u"Tarayıcı Seç"_s, [this] { m_register->scannerCommand(); }},
        {u"Tarayıcıdan Resim Al"_s, [this] { m_register->scannerCommand(); }},
        {QString(), {}},
        {u"Resmi Panoya Gönder"_s, [this] { copyPhoto(); }},
        {u"Panodaki Resmi Al"_s, [this] { pastePhoto(); }},
        {u"Dosyadan Resim Al"_s, [this] { addPhotoFromFile(); }},
        {u"Resmi Sil"_s, [this] { m_register->clearPhoto(); }},
    };
    for (const auto &[caption, action] : photoMenu) {
        auto *entry = new QAction(caption, m_photo);
        entry->setSeparator(caption.isEmpty());
        if (action)
            connect(entry, &QAction::triggered, this, action);
        m_photo->addAction(entry);
    }
    QPushButton *addPhoto = button(u"addPhotoButton"_s, u"Resim Ekle"_s, photoBox);
    QPushButton *removePhoto = button(u"removePhotoButton"_s, u"Resim Sil"_s, photoBox);
    connect(addPhoto, &QPushButton::clicked, this, &PersonnelRegisterDialog::addPhotoFromFile);
    connect(removePhoto, &QPushButton::clicked, m_register.get(), &PersonnelRegister::clearPhoto);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(m_photo);
    photoLayout->addWidget(addPhoto);
    photoLayout->addWidget(removePhoto);
    photoLayout->addStretch();

    auto *right = new QVBoxLayout;
    right->addWidget(contact);
    right->addWidget(photoBox);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(general, 1);
    layout->addLayout(right, 1);
    return page;
}

QWidget *PersonnelRegisterDialog::buildIdentityPage()
{
    // The page is itself a tab widget, with the identity fields on the first tab and the notes on
    // the second. Both are bound to the person form, so they load and save with the rest of the
    // person.
    auto *holder = new QTabWidget(this);
    auto *page = new QWidget(holder);
    auto *form = new QFormLayout(page);
    addRow(form, u"Seri"_s, text(u"seriesEdit"_s, u"SERI"_s, 30));
    addRow(form, u"No"_s, text(u"identityNoEdit"_s, u"KOY"_s, 30));
    addRow(form, u"TC Kimlik No"_s, text(u"nationalIdEdit"_s, u"TCKIMLIK"_s, 11));
    addRow(form, u"Baba Adı"_s, text(u"fatherEdit"_s, u"BABAAD"_s, 30));
    addRow(form, u"Ana Adı"_s, text(u"motherEdit"_s, u"ANAAD"_s, 30));
    addRow(form, u"Doğum Yeri"_s, text(u"birthPlaceEdit"_s, u"DOGUMYER"_s, 30));
    addRow(form, u"Doğum Tarihi"_s, date(u"birthDateEdit"_s, u"DOGUMTAR"_s, u"Doğum Tarihi"_s));
    addRow(form, u"Medeni Hali"_s,
           choice(u"maritalCombo"_s, u"MEDENIHAL"_s, {u"EVLİ"_s, u"BEKAR"_s}));
    addRow(form, u"Kan Grubu"_s, text(u"bloodGroupEdit"_s, u"KANGRUBU"_s, 40));
    addRow(form, u"İlçe"_s, text(u"registryDistrictEdit"_s, u"NILCE"_s, 30));
    addRow(form, u"İl"_s, text(u"registryCityEdit"_s, u"NIL"_s, 30));
    addRow(form, u"Mahalle-Köy"_s, text(u"quarterEdit"_s, u"MAHALLE"_s, 30));
    addRow(form, u"Cilt No"_s, text(u"volumeEdit"_s, u"CILT"_s, 30));
    addRow(form, u"Aile S.No"_s, text(u"familyNoEdit"_s, u"AILESIRANO"_s, 30));
    addRow(form, u"Sıra No"_s, text(u"orderNoEdit"_s, u"NSIRANO"_s, 30));
    addRow(form, u"Verildiği Yer"_s, text(u"issuedAtEdit"_s, u"VERILDIGIYER"_s, 30));
    addRow(form, u"Veriliş Nedeni"_s,
           choice(u"issueReasonCombo"_s, u"VERNEDENI"_s,
                  {u"Değiştirme"_s, u"Doğum"_s, u"Kayıp"_s, u"Yeniden"_s, u"Yenileme"_s}));
    addRow(form, u"Veriliş Tarihi"_s,
           date(u"issueDateEdit"_s, u"VARILISTAR"_s, u"Veriliş Tarihi"_s));
    holder->addTab(page, u"Personel Nüfus Bilgileri"_s);

    auto *notes = new QPlainTextEdit(holder);
    notes->setObjectName(u"notesEdit"_s);
    notes->setAccessibleName(u"Özel Notlar"_s);
    m_personForm->addText(notes, u"ACIKLAMA"_s, 400, u"Özel Notlar"_s);
    holder->addTab(notes, u"Özel Notlar"_s);
    return holder;
}

QWidget *PersonnelRegisterDialog::buildAllowancePage()
{
    auto *page = new QWidget(this);
    PersonnelRegister &reg = *m_register;
    auto *bar = new QHBoxLayout;
    QPushButton *add = button(u"allowanceNewButton"_s, u"Yeni Kayıt"_s, page);
    QPushButton *save = button(u"allowanceSaveButton"_s, u"Kaydet"_s, page);
    QPushButton *remove = button(u"allowanceDeleteButton"_s, u"Kayıt Sil"_s, page);
    connect(add, &QPushButton::clicked, this, [&reg] { reg.addAllowance(); });
    connect(save, &QPushButton::clicked, this, [&reg] { reg.saveAllowance(); });
    connect(remove, &QPushButton::clicked, this, [&reg] { reg.removeAllowance(); });
    for (QPushButton *b : {add, save, remove})
        bar->addWidget(b);
    bar->addStretch();

    auto *grid = new QTableView(page);
    grid->setObjectName(u"allowanceGrid"_s);
    grid->setAccessibleName(u"Tuvalet Geçiş Saatlari"_s);
    const auto day = [](const QVariant &value) { return DisplayFormats::date(value.toDate()); };
    const auto time = [](const QVariant &value) { return DisplayFormats::time(value.toTime()); };
    // No count shows empty: a row without an account has none, which is not a count of 0.
    const auto count = [](const QVariant &value) {
        return value.isNull() ? QString() : value.toString();
    };
    m_allowanceForm->setGrid(grid, {{u"Tarihinden"_s, u"BASTAR"_s, day},
                                    {u"Tarihine"_s, u"BITTAR"_s, day},
                                    {u"Hesap Tipi"_s, u"OGUNADI"_s},
                                    {u"Başlangıç Saat"_s, u"BASSAAT"_s, time},
                                    {u"Bitiş Saati"_s, u"BITSAAT"_s, time},
                                    {u"Giriş Sayısı"_s, u"MIKTAR"_s, count}});

    // The editors of the highlighted row, under the grid in its column order.
    auto *from = new QLineEdit(page);
    auto *to = new QLineEdit(page);
    for (auto [edit, name, column, label] :
         {std::tuple{from, u"allowanceFromEdit"_s, u"BASTAR"_s, u"Tarihinden"_s},
          std::tuple{to, u"allowanceToEdit"_s, u"BITTAR"_s, u"Tarihine"_s}}) {
        edit->setObjectName(name);
        edit->setPlaceholderText(u"gg.aa.yyyy"_s);
        edit->setMaxLength(10);
        m_allowanceForm->addField(
            column,
            [edit](const QVariant &value) { edit->setText(DisplayFormats::date(value.toDate())); },
            [edit, label](QString *problem) { return readDate(edit, label, problem); });
    }
    m_account = new PickBox({u"Öğün Adı"_s, u"Başlama"_s, u"Bitiş"_s}, 0, page);
    m_account->setObjectName(u"accountCombo"_s);
    m_allowanceForm->addChoice(m_account, u"OGUNADI"_s);
    connect(m_account, &QComboBox::activated, this, &PersonnelRegisterDialog::chooseAccount);
    QList<QLineEdit *> window;
    for (const auto &[name, column] : {std::pair{u"allowanceStartEdit"_s, u"BASSAAT"_s},
                                       std::pair{u"allowanceEndEdit"_s, u"BITSAAT"_s}}) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        auto held = std::make_shared<QVariant>();
        m_allowanceForm->addField(
            column,
            [edit, held](const QVariant &value) {
                *held = value;
                edit->setText(value.toTime().toString(DisplayFormats::minutesFormat()));
            },
            [held](QString *) { return *held; });
        window.append(edit);
    }
    m_count = new QLineEdit(page);
    m_count->setObjectName(u"allowanceCountEdit"_s);
    m_count->setMaxLength(9);
    m_allowanceForm->addField(
        u"MIKTAR"_s, [this, count](const QVariant &value) { m_count->setText(count(value)); },
        [this](QString *problem) {
            const QString typed = m_count->text().trimmed();
            bool ok = false;
            const int count = typed.toInt(&ok);
            if (typed.isEmpty())
                return QVariant(QMetaType::fromType<int>());
            if (!ok || count < 0) {
                *problem = u"Giriş Sayısı sıfır ya da daha büyük bir tam sayı olmalıdır."_s;
                return QVariant();
            }
            return QVariant(count);
        });
    auto *editors = new QFormLayout;
    addRow(editors, u"Tarihinden"_s, from);
    addRow(editors, u"Tarihine"_s, to);
    addRow(editors, u"Hesap Tipi"_s, m_account);
    addRow(editors, u"Başlangıç Saat"_s, window[0]);
    addRow(editors, u"Bitiş Saati"_s, window[1]);
    addRow(editors, u"Giriş Sayısı"_s, m_count);
    m_allowanceForm->enableWithRow(save);
    m_allowanceForm->enableWithRow(remove);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);
    layout->addLayout(editors);
    return page;
}

QWidget *PersonnelRegisterDialog::buildPassagePage()
{
    auto *grid = new QTableView(this);
    grid->setObjectName(u"passageGrid"_s);
    grid->setAccessibleName(u"Tuvalet Geçiş Bilgileri"_s);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The headings must stay in the order of the column names in showPassages, which fills the
    // rows by position.
    m_passages = new QStandardItemModel(0, 11, grid);
    m_passages->setHorizontalHeaderLabels({u"Sıra"_s, u"İşlem Tarihi"_s, u"İşlem Tipi"_s,
                                           u"İşlem Adı"_s, u"Adı Soyadı"_s, u"Cihaz Adı"_s,
                                           u"Giriş Tarihi"_s, u"Giriş Saati"_s, u"Çıkış Tarihi"_s,
                                           u"Çıkış Saati"_s, u"Açıklama"_s});
    grid->setModel(m_passages);
    return grid;
}

void PersonnelRegisterDialog::loadList(DefinitionLists::List list)
{
    for (const auto &[which, box] : std::as_const(m_lists)) {
        if (which != list)
            continue;
        // The person's own name stays shown though the list is read again.
        const QString shown = box->currentText();
        PickList::setNames(box, m_register->names(list));
        box->setCurrentIndex(std::max(0, box->findText(shown)));
    }
}

void PersonnelRegisterDialog::loadAccounts()
{
    QList<QStringList> rows{{QString(), QString(), QString()}};
    for (const QVariantMap &account : m_register->accounts())
        rows.append({account.value(u"OGUNADI"_s).toString(),
                     account.value(u"BASLAMA"_s).toTime().toString(DisplayFormats::minutesFormat()),
                     account.value(u"BITIS"_s).toTime().toString(DisplayFormats::minutesFormat())});
    m_account->setRows(rows);
    m_account->setCurrentIndex(0);
}

void PersonnelRegisterDialog::chooseAccount(int index)
{
    const QString account = m_account->itemText(index);
    // A blank name, or a false from m_register, leaves the focus where it is. Otherwise the count
    // is selected, so that the next digits typed replace it.
    if (account.isEmpty() || !m_register->chooseAccount(account))
        return;
    m_count->setFocus();
    m_count->selectAll();
}

void PersonnelRegisterDialog::showPerson()
{
    m_sira->setText(m_register->hasPerson()
                        ? DbRules::wholeNumberText(m_register->persons().value(u"SIRA"_s))
                        : QString());
    updateTitle();
    showPassages();
    // Nobody current without a search: the register is empty, and says how it is filled.
    m_emptyHint->setVisible(!m_register->hasPerson() && m_typed.isEmpty());
    // The list highlights the person the bar moved to, when that person is among its rows.
    const QVariant sira = m_register->hasPerson() ? m_register->persons().value(u"SIRA"_s)
                                                  : QVariant();
    QItemSelectionModel *selection = m_searchList->selectionModel();
    const QSignalBlocker quiet(selection);
    selection->clearSelection();
    for (int row = 0; row < m_search->rowCount(); ++row) {
        if (sira.isValid() && m_search->siraAt(row) == sira) {
            selection->setCurrentIndex(m_search->index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                    | QItemSelectionModel::Rows);
            break;
        }
    }
    m_searchList->viewport()->update();
}

void PersonnelRegisterDialog::updateTitle()
{
    // The title is taken from the name boxes and not from the record, so it follows text that is
    // not saved yet.
    m_name->setText(m_register->hasPerson() ? m_adi->text() + u' ' + m_soyadi->text() : QString());
}

void PersonnelRegisterDialog::showPhoto()
{
    QPixmap picture;
    // Empty or unreadable bytes leave the pixmap null, and setting a null pixmap clears the
    // photograph of the person shown before.
    picture.loadFromData(m_photoBytes);
    m_photo->setPixmap(picture);
}

void PersonnelRegisterDialog::showPassages()
{
    static const QStringList columns{u"SIRAKOD"_s,     u"TARIH"_s,        u"ISLEMTIPI"_s,
                                     u"ISLEMAD"_s,     u"ILGILIKISIAD"_s, u"TUR1"_s,
                                     u"GIDISTARIHI"_s, u"GELISSAAT"_s,    u"DONUSTARIHI"_s,
                                     u"CIKISSAAT"_s,   u"ACIKLAMA"_s};
    static const GridIcons icons;
    m_passages->removeRows(0, m_passages->rowCount());
    for (const QVariantMap &passage : m_register->passages()) {
        QList<QStandardItem *> items;
        for (const QString &column : columns) {
            const QVariant value = passage.value(column);
            QString shown = value.toString();
            if (value.typeId() == QMetaType::QDate)
                shown = DisplayFormats::date(value.toDate());
            else if (value.typeId() == QMetaType::QTime)
                shown = DisplayFormats::time(value.toTime());
            auto *item = new QStandardItem(shown);
            if (column == u"ISLEMTIPI"_s)
                item->setIcon(icons.passageKind(shown));
            items.append(item);
        }
        m_passages->appendRow(items);
    }
}

void PersonnelRegisterDialog::addPhotoFromFile()
{
    // The check comes before the file dialog, so the operator is not asked for a picture that no
    // person could take.
    if (!m_register->hasPerson())
        return;
    const QString file = m_pickPhoto(this);
    if (!file.isEmpty())
        m_register->loadPhoto(file);
}

void PersonnelRegisterDialog::pastePhoto()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data at all, so the pointer is tested first. When there is no
    // picture, m_register still gets the call with a null image and decides how to respond.
    m_register->pastePhoto(data && data->hasImage() ? qvariant_cast<QImage>(data->imageData())
                                                    : QImage());
}

void PersonnelRegisterDialog::copyPhoto()
{
    // The picture is decoded from the kept bytes at full size, not from the stretched label. With
    // no photograph or an unreadable one the image is null, and the clipboard keeps its content.
    const QImage photo = QImage::fromData(m_photoBytes);
    if (!photo.isNull())
        QApplication::clipboard()->setImage(photo);
}
