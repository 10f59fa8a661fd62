/*
 * Builds the screen on which user records are browsed, edited and given a photo, and joins its
 * widgets to the records held by m_users. A RecordForm ties the editors, the command bar and the
 * grid to database columns; this class states which widget belongs to which column and how special
 * values are converted. The photo goes its own way: showPhoto() draws it when the current record
 * changes and after each photo action. The constructor sets up widgets and connections first and
 * opens the records last.
 */
#include "ProgramUsersDialog.h"

#include "DataModule.h"
#include "EnterAsTab.h"
#include "FileDialogs.h"
#include "FormFields.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "WindowSize.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// An empty accessibleName leaves the naming to the label whose buddy the editor becomes in
// buildPage(). Editors that share a row get a name of their own, since one label cannot name both.
QLineEdit *textEdit(const QString &name, const QString &accessibleName, int maxLength,
                    QWidget *parent)
{
    QLineEdit *edit = FormFields::lineEdit(name, maxLength, parent);
    edit->setAccessibleName(accessibleName);
    return edit;
}

// The blank entry takes index 0, so the first real choice stands at index 1.
QComboBox *choiceBox(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItem(QString()); // nothing chosen yet
    box->addItems(items);
    return box;
}

// A row of two editors under one label, the label naming the first.
QHBoxLayout *pair(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}
} // namespace

ProgramUsersDialog::ProgramUsersDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_users(std::move(db), dialogs)
{
    setWindowTitle(ProgramUsers::caption());
    // The picker is a callable that takes the parent window and returns a path; addPhotoFromFile()
    // treats an empty path as nothing chosen.
    m_pickPhoto = [](QWidget *p) {
        return FileDialogs::openFile(p, ProgramUsers::photoDialogTitle(),
                                     ProgramUsers::photoFilter());
    };
    QLabel *title = FormFields::titleStrip(ProgramUsers::caption(), this);
    auto *bar = new RecordCommandBar(this, {u"İlk Kayıt"_s, u"Önceki kayıt"_s, u"Sonraki Kayıt"_s,
                                            u"Son Kayıt"_s, u"Yeni"_s, u"Bilgileri Kaydet"_s,
                                            u"Üye Kaydını Sil"_s, u"Kapat"_s});
    // Must exist before buildPage() runs, because that method registers every editor with m_form.
    m_form = new RecordForm(m_users.records(), bar, dialogs, this);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(buildPage(), u"Genel Bilgiler"_s);
    m_list = new QTableView(this);
    m_list->setObjectName(u"userList"_s);
    m_list->setAccessibleName(u"Kullanıcılar"_s);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_form->setGrid(m_list, {{u"Adı"_s, u"AD"_s},
                             {u"T.C Kimlik No"_s, u"TCKIMLIK"_s},
                             {u"Baba Adı"_s, u"BABAAD"_s},
                             {u"Cep Tel"_s, u"CEPTEL"_s},
                             {u"E-Mail"_s, u"EMAIL"_s},
                             {u"Öğrenim Durumu"_s, u"OGDURUMU"_s},
                             {u"Uyruğu"_s, u"UYRUGU"_s},
                             {u"İstihdam"_s, u"ISTIHDAM"_s}});
    connect(bar, &RecordCommandBar::exitRequested, this, &ProgramUsersDialog::reject);
    // m_photo is created in buildPage(), so it is there before the first signal can reach
    // showPhoto().
    connect(&m_users.records(), &RecordScreen::currentChanged, this, &ProgramUsersDialog::showPhoto);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(bar);
    layout->addWidget(tabs);
    layout->addWidget(m_list, 1);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {900, 680});

    // Opened after the fields, the grid and the photo signal are connected, so that a record made
    // current by opening finds them all in place.
    m_users.open();
    // Called directly as well, so the first picture does not depend on open() emitting
    // currentChanged.
    showPhoto();
}

ProgramUsersDialog::~ProgramUsersDialog() = default;

QWidget *ProgramUsersDialog::buildPage()
{
    auto *page = new QWidget(this);
    auto *number = textEdit(u"numberEdit"_s, u"Sıra no"_s, 12, page);
    number->setReadOnly(true);
    // Leaves the number out of the Tab order, while a click can still focus it to select and copy
    // the text.
    number->setFocusPolicy(Qt::ClickFocus);
    auto *firstName = textEdit(u"firstNameEdit"_s, u"Adı"_s, 60, page);
    auto *lastName = textEdit(u"lastNameEdit"_s, u"Soyadı"_s, 60, page);
    auto *idNumber = textEdit(u"idNumberEdit"_s, QString(), 20, page);
    auto *father = textEdit(u"fatherNameEdit"_s, QString(), 80, page);
    auto *address = textEdit(u"addressEdit"_s, QString(), 100, page);
    auto *phone = textEdit(u"phoneEdit"_s, u"Tel"_s, 11, page);
    auto *fax = textEdit(u"faxEdit"_s, u"Fax"_s, 11, page);
    auto *email = textEdit(u"emailEdit"_s, QString(), 60, page);
    auto *login = textEdit(u"userNameEdit"_s, QString(), 60, page);
    auto *password = textEdit(u"passwordEdit"_s, QString(), 200, page);
    password->setEchoMode(QLineEdit::Password);
    auto *bank = textEdit(u"bankEdit"_s, QString(), 80, page);
    auto *account = textEdit(u"accountEdit"_s, u"Hesap No"_s, 60, page);
    auto *education = choiceBox(u"educationBox"_s, ProgramUsers::educationChoices(), page);
    auto *nationality = choiceBox(u"nationalityBox"_s, ProgramUsers::nationalityChoices(), page);
    auto *employment = choiceBox(u"employmentBox"_s, ProgramUsers::employmentChoices(), page);
    // Made without choiceBox(), so it has no blank entry: the index goes straight to
    // ProgramUsers::roleValue(), and an extra first entry would shift every role by one.
    auto *role = new QComboBox(page);
    role->setObjectName(u"roleBox"_s);
    role->addItems(ProgramUsers::roleChoices());

    auto *form = new QFormLayout;
    auto *nameRow = pair(firstName, lastName);
    // Added without a stretch factor, so the two names share the spare width. It comes last, which
    // keeps the first name as item 0, the one the buddy loop below picks.
    nameRow->addWidget(number);
    form->addRow(u"Adı Soyadı"_s, nameRow);
    form->addRow(u"T.C. Kimlik No"_s, idNumber);
    form->addRow(u"Baba Adı"_s, father);
    form->addRow(u"Adres"_s, address);
    form->addRow(u"Tel - Fax"_s, pair(phone, fax));
    form->addRow(u"E-Mail"_s, email);
    form->addRow(u"Kullanıcı Adı"_s, login);
    form->addRow(u"Parola"_s, password);
    form->addRow(u"Banka Adı"_s, pair(bank, account));
    form->addRow(u"Öğrenim Durumu"_s, education);
    form->addRow(u"Uyruğu"_s, nationality);
    form->addRow(u"İstihtam Durumu"_s, employment);
    form->addRow(u"Yetki"_s, role);
    // Each label names its editor; a row of two editors is named by its first.
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
        auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
        if (!label || !fieldItem)
            continue;
        // A row filled with a layout has no widget of its own, so the first item of the layout is
        // taken: for "Tel - Fax" that is the phone box.
        QWidget *field = fieldItem->widget();
        if (!field && fieldItem->layout() && fieldItem->layout()->count() > 0)
            field = fieldItem->layout()->itemAt(0)->widget();
        label->setBuddy(field);
    }

    m_form->addDisplay(number, u"SIRA"_s);
    m_form->addText(firstName, u"AD"_s);
    m_form->addText(lastName, u"SOYAD"_s);
    m_form->addText(idNumber, u"TCKIMLIK"_s);
    m_form->addText(father, u"BABAAD"_s);
    m_form->addText(address, u"ADRES1"_s);
    for (const auto &[edit, column] : {std::pair{phone, u"TEL1"_s}, std::pair{fax, u"FAX"_s}}) {
        // A plain pointer for the lambdas to copy: a structured binding cannot be captured before
        // C++20, and each pair of lambdas must keep its own box after the loop has moved on.
        QLineEdit *box = edit;
        m_form->addField(
            column,
            [box](const QVariant &value) {
                // NULL is tested first because toLongLong() would turn it into 0 and show that as
                // a number. The 64-bit type is needed too: 5321234567 is above the 32-bit limit of
                // 2147483647.
                box->setText(value.isNull() ? QString() : QString::number(value.toLongLong()));
            },
            [box](QString *problem) { return ProgramUsers::readPhone(box->text(), problem); });
    }
    m_form->addText(email, u"EMAIL"_s);
    m_form->addText(login, u"KULLANICI"_s);
    // The stored hash is never shown: the field is empty for every stored user.
    m_form->addField(
        u"PAROLA"_s, [password](const QVariant &) { password->clear(); },
        [password](QString *) { return RecordForm::textOrNull(password->text()); });
    m_form->addText(bank, u"BANKAAD"_s);
    m_form->addText(account, u"HESAPNO"_s);
    m_form->addChoice(education, u"OGDURUMU"_s);
    m_form->addChoice(nationality, u"UYRUGU"_s);
    m_form->addChoice(employment, u"ISTIHDAM"_s);
    // The box is set and read by index and not by its text, with ProgramUsers translating between
    // the index and the column's value in both directions.
    m_form->addField(
        u"YETKI"_s,
        [role](const QVariant &value) { role->setCurrentIndex(ProgramUsers::roleIndex(value)); },
        [role](QString *) { return ProgramUsers::roleValue(role->currentIndex()); });

    auto *photoBox = new QGroupBox(u"Resim"_s, page);
    m_photo = new QLabel(photoBox);
    m_photo->setObjectName(u"photoView"_s);
    m_photo->setAccessibleName(u"Kullanıcı Resmi"_s);
    m_photo->setFixedSize(160, 180);
    m_photo->setFrameShape(QFrame::Box);
    // A picture of any size is stretched to the fixed 160 by 180 label, without keeping its
    // proportions.
    m_photo->setScaledContents(true);
    // With this policy Qt builds the right-click menu from the label's own actions, so adding the
    // two actions below is enough. They lead to the same slots as the buttons.
    m_photo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *fromFile = new QAction(u"Dosyadan Resim Al"_s, m_photo);
    auto *remove = new QAction(u"Resmi Sil"_s, m_photo);
    connect(fromFile, &QAction::triggered, this, &ProgramUsersDialog::addPhotoFromFile);
    connect(remove, &QAction::triggered, this, &ProgramUsersDialog::clearPhoto);
    m_photo->addActions({fromFile, remove});
    auto *addPhoto = new QPushButton(u"Resim Ekle"_s, photoBox);
    addPhoto->setObjectName(u"addPhotoButton"_s);
    auto *removePhoto = new QPushButton(u"Resim Sil"_s, photoBox);
    removePhoto->setObjectName(u"removePhotoButton"_s);
    connect(addPhoto, &QPushButton::clicked, this, &ProgramUsersDialog::addPhotoFromFile);
    connect(removePhoto, &QPushButton::clicked, this, &ProgramUsersDialog::clearPhoto);
    m_form->enableWithRow(addPhoto);
    m_form->enableWithRow(removePhoto);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(m_photo);
    photoLayout->addWidget(addPhoto);
    photoLayout->addWidget(removePhoto);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addWidget(photoBox, 0, Qt::AlignTop);
    return page;
}

void ProgramUsersDialog::addPhotoFromFile()
{
    // What the editors hold is taken over first, so showing the row again loses nothing typed.
    if (!m_users.records().collectEdits())
        return;
    // Reached only when the edits were collected, so a refused field stops the action before a
    // file is asked for. A picker that is not set counts as a cancelled choice.
    const QString file = m_pickPhoto ? m_pickPhoto(this) : QString();
    if (file.isEmpty())
        return;
    m_users.loadPhoto(file);
    showPhoto();
}

void ProgramUsersDialog::clearPhoto()
{
    // The same order as when adding a photo: edits are collected first, and a refusal leaves the
    // picture as it was.
    if (!m_users.records().collectEdits())
        return;
    m_users.clearPhoto();
    showPhoto();
}

void ProgramUsersDialog::showPhoto()
{
    // A null image gives a null pixmap, which empties the label, so the previous picture does not
    // stay on view.
    m_photo->setPixmap(QPixmap::fromImage(m_users.photo()));
}

void ProgramUsersDialog::edit(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    // The result of exec() is not used: the bar's exit request ends in reject(), so it would not
    // tell whether anything was saved.
    ProgramUsersDialog screen(dm.database(), dialogs, parent);
    screen.exec();
}
