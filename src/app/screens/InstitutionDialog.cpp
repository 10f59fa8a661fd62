/*
 * Builds a two-tab form for institution rows and ties its inputs to table columns. The constructor
 * takes a RecordScreen for the rows, creates the widgets, joins both to a RecordCommandBar through
 * a RecordForm, and then calls bindFields, which needs all of them to exist. Rows are read when
 * the dialog is shown, and every way out goes through reject, which asks the RecordScreen first.
 * The logo has no input of its own: its text lives in m_logo, and setLogo keeps that text and the
 * preview together. Both file choices go through replaceable pickers.
 */
#include "InstitutionDialog.h"

#include "AccessibleNames.h"
#include "AppSettings.h"
#include "DataModule.h"
#include "DbRules.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "EnterAsTab.h"
#include "FileDialogs.h"
#include "FormFields.h"
#include "InstitutionService.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "RecordScreen.h"
#include "TypedValues.h"
#include "WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace FormFields;

namespace {
// Serves as the window title and as the heading of the warnings shown from here.
const auto kCaption = u"Kurum Tanım"_s;
// One text for the form label, the folder dialog's title and the length messages, so the operator
// meets the same name in all three.
const auto kBackupFolderLabel = u"Yedek Alma Yolu"_s;
// KOOPERATIF.TEL3 holds the backup folder in 30 characters.
constexpr int kBackupFolderLength = 30;

// The label is disabled only to get the greyed look of an example text; it takes no input anyway.
// The parent owns it.
QLabel *hint(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setEnabled(false);
    return label;
}
} // namespace

// The InstitutionService is a temporary that lives just long enough to hand over the RecordScreen,
// which m_records then owns. The data folder is kept as the fallback starting point for
// pickBackupFolder.
InstitutionDialog::InstitutionDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_records(InstitutionService(dm, dialogs).records())
    , m_dataFolder(dm.settings().dataFolder())
{
    setWindowTitle(kCaption);
    // Both pickers get working defaults here, so the setters in the header are needed only to
    // replace the file dialogs with something else.
    m_pickFolder = [](QWidget *p, const QString &start) {
        return FileDialogs::folder(p, kBackupFolderLabel, start);
    };
    m_pickLogo = [](QWidget *p) {
        return FileDialogs::openFile(p, u"Logo Ekle"_s, u"Bitmaps (*.bmp)"_s);
    };

    auto *tabs = new QTabWidget(this);
    auto *main = new QWidget(tabs);
    tabs->addTab(main, u"Kurum Bilgileri"_s);
    m_code = lineEdit(u"codeEdit"_s, 15, main);
    m_title = lineEdit(u"titleEdit"_s, 80, main);
    m_manager = lineEdit(u"managerEdit"_s, 40, main);
    m_identity = lineEdit(u"identityEdit"_s, 30, main);
    // Despite its name this box holds a date: bindFields writes it with DisplayFormats::date and
    // reads it back as a QDate. Ten characters are just enough for gg.aa.yyyy, as in 31.12.2024.
    m_taxOffice = lineEdit(u"taxOfficeEdit"_s, 10, main);
    m_taxOffice->setPlaceholderText(u"gg.aa.yyyy"_s);
    m_taxNumber = lineEdit(u"taxNumberEdit"_s, 60, main);
    m_database = lineEdit(u"databaseEdit"_s, 50, main);
    m_phone = lineEdit(u"phoneEdit"_s, 40, main);
    m_phone2 = lineEdit(u"phone2Edit"_s, 15, main);
    m_mobile = lineEdit(u"mobileEdit"_s, 40, main);
    m_address = new QPlainTextEdit(main);
    m_address->setObjectName(u"addressEdit"_s);
    m_address->setMaximumHeight(60);
    m_active = new QCheckBox(main);
    m_active->setObjectName(u"activeCheck"_s);
    // MainWindow::downloadFromTerminals compares the working mode with the exact spelling
    // "Ofline", so a change to this text has to be made there too.
    m_workingMode = comboBox(u"workingModeCombo"_s, {u"Ofline"_s, u"Online"_s}, false, main);
    // Longer text is refused on saving with a message rather than cut short while typed or
    // pasted: a cut path names a folder nobody chose.
    m_backupFolder = lineEdit(u"backupFolderEdit"_s, 32767, main);
    m_backupFolder->setPlaceholderText(u"en fazla %1 karakter"_s.arg(kBackupFolderLength));
    m_backupFolder->setToolTip(
        u"Yedeklerin yazılacağı klasör; en fazla %1 karakter."_s.arg(kBackupFolderLength));
    auto *pickFolder = new QPushButton(u"…"_s, main);
    pickFolder->setObjectName(u"backupFolderButton"_s);
    pickFolder->setAccessibleDescription(u"Yedek alma klasörünü seçer"_s);
    pickFolder->setToolTip(u"Yedek alma klasörünü seçer"_s);
    connect(pickFolder, &QPushButton::clicked, this, &InstitutionDialog::pickBackupFolder);
    auto *backupRow = new QHBoxLayout;
    backupRow->addWidget(m_backupFolder, 1);
    backupRow->addWidget(pickFolder);

    auto *phones = new QHBoxLayout;
    phones->addWidget(m_phone);
    phones->addWidget(m_phone2);
    auto *form = new QFormLayout;
    form->addRow(u"Sıra"_s, m_code);
    form->addRow(u"Ünvanı"_s, m_title);
    form->addRow(u"Yönetici Adı Soyadı"_s, m_manager);
    form->addRow(u"TC Kimlik"_s, m_identity);
    form->addRow(u"Vergi Dairesi"_s, m_taxOffice);
    form->addRow(u"Vergi No"_s, m_taxNumber);
    form->addRow(u"Database"_s, m_database);
    // Two boxes share one row and one label, so both are passed along for their accessible names
    // while the layout supplies what is placed in the row.
    AccessibleNames::addRow(form, u"Telefonu"_s, {m_phone, m_phone2}, phones);
    form->addRow(u"Cep Telefonu"_s, m_mobile);
    form->addRow(u"Adres"_s, m_address);
    form->addRow(u"Aktif"_s, m_active);
    form->addRow(u"Online / Ofline"_s, m_workingMode);
    AccessibleNames::addRow(form, kBackupFolderLabel, {m_backupFolder}, backupRow);

    m_logoView = new QLabel(main);
    m_logoView->setObjectName(u"logoView"_s);
    // The size is fixed because setLogo scales each picture to the label's current size; a label
    // that followed its picture would change the target.
    m_logoView->setFixedSize(160, 120);
    m_logoView->setFrameShape(QFrame::Box);
    m_logoView->setAlignment(Qt::AlignCenter);
    auto *addLogo = new QPushButton(u"Logo Ekle"_s, main);
    addLogo->setObjectName(u"addLogoButton"_s);
    auto *removeLogo = new QPushButton(u"Logo Sil"_s, main);
    removeLogo->setObjectName(u"removeLogoButton"_s);
    for (QPushButton *button : {addLogo, removeLogo})
        button->setToolTip(u"Panodaki Resmi Al"_s);
    connect(addLogo, &QPushButton::clicked, this, &InstitutionDialog::addLogo);
    // An empty text is how a logo is removed: m_logo becomes empty and the preview is cleared. The
    // row itself changes only when the form is saved.
    connect(removeLogo, &QPushButton::clicked, this, [this] { setLogo(QString()); });
    auto *logoColumn = new QVBoxLayout;
    logoColumn->addWidget(m_logoView);
    logoColumn->addWidget(addLogo);
    logoColumn->addWidget(removeLogo);
    logoColumn->addStretch();
    auto *mainLayout = new QHBoxLayout(main);
    mainLayout->addLayout(form, 1);
    mainLayout->addLayout(logoColumn);

    auto *mail = new QWidget(tabs);
    tabs->addTab(mail, u"E Mail Gönderme Tanımı"_s);
    auto *smtp = new QGroupBox(u"E-Mail SMTP Ayarları"_s, mail);
    m_emailUser = lineEdit(u"emailUserEdit"_s, 30, smtp);
    m_emailPassword = lineEdit(u"emailPasswordEdit"_s, 15, smtp);
    m_emailPassword->setEchoMode(QLineEdit::Password);
    m_recipient = lineEdit(u"recipientEdit"_s, 60, smtp);
    auto *smtpForm = new QFormLayout(smtp);
    smtpForm->addRow(u"Kullanıcı"_s, m_emailUser);
    smtpForm->addRow(QString(), hint(u"Örnek: kurum@alanadi.com"_s, smtp));
    smtpForm->addRow(u"Parola"_s, m_emailPassword);
    smtpForm->addRow(QString(), hint(u"E-posta hesabının parolası"_s, smtp));
    smtpForm->addRow(u"Gönderilecek Adres 1"_s, m_recipient);
    smtpForm->addRow(QString(), hint(u"EMailin Gönderilecek Adres 1"_s, smtp));
    auto *mailLayout = new QVBoxLayout(mail);
    mailLayout->addWidget(smtp);
    mailLayout->addStretch();

    m_bar = new RecordCommandBar(this);
    m_form = new RecordForm(*m_records, m_bar, dialogs, this);
    // Must follow the creation of every input and of m_form, since the bindings hold on to those
    // pointers.
    bindFields();
    // A new row starts in the title, the first box after the number, which "Yeni Kayıt" has
    // already given.
    connect(m_records.get(), &RecordScreen::newRowStarted, m_title, qOverload<>(&QWidget::setFocus));
    connect(m_bar, &RecordCommandBar::exitRequested, this, &InstitutionDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(tabs);
    // Push buttons in a QDialog are auto-default, so Enter in a text box would press one of them.
    // The loop finds only buttons that already exist, hence its place after the command bar and
    // both tabs are built.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {720, 520});
}

// Defined here, where RecordScreen is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
InstitutionDialog::~InstitutionDialog() = default;

// Pairs each input with its column. Several columns hold something other than their name says:
// TEL1 the working mode, TEL3 the backup folder, FAX the e-mail password, DOGYER the recipient,
// ODA the database and VERGIDAIRE a date. Go by these pairs, not by the column names, when reading
// the table elsewhere.
void InstitutionDialog::bindFields()
{
    m_form->addField(
        u"BLGLKODU"_s,
        [this](const QVariant &value) { m_code->setText(DbRules::wholeNumberText(value)); },
        [this](QString *problem) {
            // Text that is no number, an empty box included, sets the problem text and yields an
            // invalid QVariant; " 12 " is trimmed and becomes 12.0.
            bool ok = false;
            const double code = m_code->text().trimmed().toDouble(&ok);
            if (!ok)
                *problem = u"Sıra bir sayı olmalıdır."_s;
            return ok ? QVariant(code) : QVariant();
        });
    m_form->addText(m_title, u"UNVANI"_s);
    m_form->addText(m_manager, u"ADI_SOYADI"_s);
    m_form->addText(m_identity, u"TCKIMLIK"_s);
    m_form->addField(
        u"VERGIDAIRE"_s,
        [this](const QVariant &value) {
            m_taxOffice->setText(DisplayFormats::date(value.toDate()));
        },
        [this](QString *problem) {
            // An empty box is allowed and gives a null that still carries the QDate type. Only
            // text that is present but unreadable as a date sets the problem text.
            const QString text = m_taxOffice->text().trimmed();
            const QDate date = TypedValues::readDate(text);
            if (!text.isEmpty() && !date.isValid())
                *problem = u"Vergi Dairesi için geçerli bir tarih giriniz (gg.aa.yyyy)."_s;
            return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
        });
    m_form->addText(m_taxNumber, u"VERGINO"_s);
    m_form->addText(m_database, u"ODA"_s);
    m_form->addText(m_phone, u"TEL"_s);
    m_form->addText(m_phone2, u"TEL2"_s);
    m_form->addText(m_mobile, u"CEP"_s);
    m_form->addText(m_address, u"ADRESI"_s, 150, u"Adres"_s);
    m_form->addFlag(m_active, u"AKTIF"_s);
    m_form->addChoice(m_workingMode, u"TEL1"_s);
    m_form->addText(m_backupFolder, u"TEL3"_s, kBackupFolderLength, kBackupFolderLabel);
    m_form->addField(
        u"LOGO"_s,
        // A text BLOB arrives as UTF-8 bytes.
        [this](const QVariant &value) { setLogo(QString::fromUtf8(value.toByteArray())); },
        [this](QString *) { return RecordForm::textOrNull(m_logo); });
    m_form->addText(m_emailUser, u"EMAIL"_s);
    m_form->addText(m_emailPassword, u"FAX"_s);
    m_form->addText(m_recipient, u"DOGYER"_s);
}

void InstitutionDialog::edit(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    InstitutionDialog screen(dm, dialogs, parent);
    screen.exec();
}

// Rows are read on each show rather than in the constructor, so building the dialog alone loads
// nothing into the form.
void InstitutionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_records->reload();
}

// Escape, the window's close button and the bar's exit command all arrive here. When leave()
// returns false the dialog stays open with its contents.
void InstitutionDialog::reject()
{
    if (m_records->leave())
        QDialog::reject();
}

// The file's own bytes are stored as base64, not a re-encoded picture; decoding serves only as a
// test. A file that cannot be opened gives empty bytes, fails that test and gets the same warning
// as a damaged one. Base64 adds a third: 30,000 bytes become 40,000 characters.
void InstitutionDialog::addLogo()
{
    const QString path = m_pickLogo ? m_pickLogo(this) : QString();
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (QImage::fromData(bytes).isNull()) {
        m_dialogs.message(Dialogs::Icon::Warning, kCaption,
                          u"Resim dosyası okunamadı: %1"_s.arg(path));
        return;
    }
    setLogo(QString::fromLatin1(bytes.toBase64()));
}

void InstitutionDialog::pickBackupFolder()
{
    const QString current = m_backupFolder->text().trimmed();
    // The emptiness test has to come first, because QDir of an empty path means the current
    // directory, which would pass as existing.
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : m_dataFolder;
    const QString chosen = m_pickFolder ? QDir::toNativeSeparators(m_pickFolder(this, start))
                                        : QString();
    if (chosen.isEmpty())
        return;
    // A picked path of 30 characters is accepted and one of 31 is refused at once, leaving the box
    // as it was. A typed path is measured later, by the limit given in bindFields.
    if (chosen.size() > kBackupFolderLength) {
        m_dialogs.message(Dialogs::Icon::Warning, kCaption,
                          u"Seçilen klasörün yolu %1 karakter: %2\r%3 en fazla %4 karakter "
                          "olabilir; daha kısa yollu bir klasör seçiniz."_s.arg(chosen.size())
                              .arg(chosen, kBackupFolderLabel)
                              .arg(kBackupFolderLength));
        return;
    }
    m_backupFolder->setText(chosen);
}

// The one place that changes m_logo, used when a row is loaded and when a logo is added or
// removed. Text that does not decode to a picture is still kept, so saving the row does not lose
// it; only the preview goes blank.
void InstitutionDialog::setLogo(const QString &base64)
{
    m_logo = base64;
    const QImage image = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()));
    if (image.isNull()) {
        m_logoView->clear();
        return;
    }
    // Scaled to fit inside the label without distortion: a 1600 x 1000 picture is shown as 160 x
    // 100 within the 160 x 120 label.
    m_logoView->setPixmap(QPixmap::fromImage(
        image.scaled(m_logoView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
