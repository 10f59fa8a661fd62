#include "InstitutionDialog.h"

#include "DbRules.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "InstitutionService.h"
#include "RecordCommandBar.h"
#include "DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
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
const auto kCaption = u"Kurum Tanım"_s;
const auto kDateFormat = u"dd.MM.yyyy"_s;

QLabel *hint(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setEnabled(false);
    return label;
}
} // namespace

InstitutionDialog::InstitutionDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_rows(dm.database(), u"KOOPERATIF"_s, u"BLGLKODU"_s, columns())
{
    setWindowTitle(kCaption);
    m_pickLogo = [](QWidget *p) {
        return QFileDialog::getOpenFileName(p, u"Logo Ekle"_s, QString(),
                                            u"Bitmaps (*.bmp)"_s);
    };

    auto *tabs = new QTabWidget(this);
    auto *main = new QWidget(tabs);
    tabs->addTab(main, u"Kurum Bilgileri"_s);
    m_code = lineEdit(u"codeEdit"_s, 15, main);
    m_title = lineEdit(u"titleEdit"_s, 80, main);
    m_manager = lineEdit(u"managerEdit"_s, 40, main);
    m_identity = lineEdit(u"identityEdit"_s, 30, main);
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
    m_workingMode = comboBox(u"workingModeCombo"_s, {u"Ofline"_s, u"Online"_s}, false, main);
    m_backupFolder = lineEdit(u"backupFolderEdit"_s, 30, main);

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
    form->addRow(u"Telefonu"_s, phones);
    form->addRow(u"Cep Telefonu"_s, m_mobile);
    form->addRow(u"Adres"_s, m_address);
    form->addRow(u"Aktif"_s, m_active);
    form->addRow(u"Online / Ofline"_s, m_workingMode);
    form->addRow(u"Yedek Alma Yolu"_s, m_backupFolder);

    m_logoView = new QLabel(main);
    m_logoView->setObjectName(u"logoView"_s);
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

    m_bar = new RecordCommandBar(dialogs, this);
    connect(m_bar, &RecordCommandBar::firstRequested, this, [this] { moveTo(0); });
    connect(m_bar, &RecordCommandBar::priorRequested, this, [this] { moveTo(m_index - 1); });
    connect(m_bar, &RecordCommandBar::nextRequested, this, [this] { moveTo(m_index + 1); });
    connect(m_bar, &RecordCommandBar::lastRequested, this,
            [this] { moveTo(m_rows.count() - 1); });
    connect(m_bar, &RecordCommandBar::newRequested, this, &InstitutionDialog::newRecord);
    connect(m_bar, &RecordCommandBar::saveRequested, this, &InstitutionDialog::save);
    connect(m_bar, &RecordCommandBar::deleteRequested, this, &InstitutionDialog::removeCurrent);
    connect(m_bar, &RecordCommandBar::exitRequested, this, &InstitutionDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(tabs);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    EnterAsTabFilter::install(this);
    resize(720, 520);
}

QStringList InstitutionDialog::columns()
{
    return {u"BLGLKODU"_s, u"UNVANI"_s, u"ADI_SOYADI"_s, u"TCKIMLIK"_s, u"VERGIDAIRE"_s,
            u"VERGINO"_s,  u"ODA"_s,    u"TEL"_s,        u"TEL2"_s,     u"CEP"_s,
            u"ADRESI"_s,   u"AKTIF"_s,  u"TEL1"_s,       u"TEL3"_s,     u"LOGO"_s,
            u"EMAIL"_s,    u"FAX"_s,    u"DOGYER"_s};
}

void InstitutionDialog::edit(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    InstitutionDialog screen(dm, dialogs, parent);
    screen.exec();
}

void InstitutionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload(0);
}

void InstitutionDialog::reload(int index)
{
    if (!m_rows.reload())
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_rows.errorText());
    showRow(qBound(-1, index, m_rows.count() - 1));
}

void InstitutionDialog::showRow(int index)
{
    if (index < 0 && m_rows.count() > 0)
        index = 0;
    m_index = index;
    const QVariantMap row = m_rows.row(index);
    auto text = [&row](const char *column) {
        return row.value(QString::fromLatin1(column)).toString();
    };
    m_code->setText(DbRules::wholeNumberText(row.value(u"BLGLKODU"_s)));
    m_title->setText(text("UNVANI"));
    m_manager->setText(text("ADI_SOYADI"));
    m_identity->setText(text("TCKIMLIK"));
    m_taxOffice->setText(row.value(u"VERGIDAIRE"_s).toDate().toString(kDateFormat));
    m_taxNumber->setText(text("VERGINO"));
    m_database->setText(text("ODA"));
    m_phone->setText(text("TEL"));
    m_phone2->setText(text("TEL2"));
    m_mobile->setText(text("CEP"));
    m_address->setPlainText(text("ADRESI"));
    m_active->setChecked(row.value(u"AKTIF"_s).toInt() != 0);
    setComboText(m_workingMode, text("TEL1"));
    m_backupFolder->setText(text("TEL3"));
    // A text BLOB arrives as UTF-8 bytes.
    setLogo(QString::fromUtf8(row.value(u"LOGO"_s).toByteArray()));
    m_emailUser->setText(text("EMAIL"));
    m_emailPassword->setText(text("FAX"));
    m_recipient->setText(text("DOGYER"));
    m_shown = editedValues(true).value_or(QVariantMap());
    const bool hasRow = index >= 0;
    m_bar->saveButton()->setEnabled(hasRow);
    m_bar->deleteButton()->setEnabled(hasRow);
    m_bar->setPosition(index, m_rows.count());
}

std::optional<QVariantMap> InstitutionDialog::editedValues(bool quiet) const
{
    bool codeOk = false;
    const double code = m_code->text().trimmed().toDouble(&codeOk);
    const QString dateText = m_taxOffice->text().trimmed();
    const QDate date = QDate::fromString(dateText, kDateFormat);
    QString problem;
    if (!codeOk)
        problem = u"Sıra bir sayı olmalıdır."_s;
    else if (m_address->toPlainText().size() > 150)
        problem = u"Adres en fazla 150 karakter olabilir."_s;
    else if (!dateText.isEmpty() && !date.isValid())
        problem = u"Vergi Dairesi için geçerli bir tarih giriniz (gg.aa.yyyy)."_s;
    if (!problem.isEmpty()) {
        if (!quiet)
            m_dialogs.message(Dialogs::Icon::Warning, kCaption, problem);
        return std::nullopt;
    }
    return QVariantMap{
        {u"BLGLKODU"_s, code},
        {u"UNVANI"_s, textOrNull(m_title->text())},
        {u"ADI_SOYADI"_s, textOrNull(m_manager->text())},
        {u"TCKIMLIK"_s, textOrNull(m_identity->text())},
        {u"VERGIDAIRE"_s, date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>())},
        {u"VERGINO"_s, textOrNull(m_taxNumber->text())},
        {u"ODA"_s, textOrNull(m_database->text())},
        {u"TEL"_s, textOrNull(m_phone->text())},
        {u"TEL2"_s, textOrNull(m_phone2->text())},
        {u"CEP"_s, textOrNull(m_mobile->text())},
        {u"ADRESI"_s, textOrNull(m_address->toPlainText())},
        {u"AKTIF"_s, m_active->isChecked() ? 1 : 0},
        {u"TEL1"_s, textOrNull(m_workingMode->currentText())},
        {u"TEL3"_s, textOrNull(m_backupFolder->text())},
        {u"LOGO"_s, textOrNull(m_logo)},
        {u"EMAIL"_s, textOrNull(m_emailUser->text())},
        {u"FAX"_s, textOrNull(m_emailPassword->text())},
        {u"DOGYER"_s, textOrNull(m_recipient->text())},
    };
}

bool InstitutionDialog::keepEdits()
{
    if (m_index < 0)
        return true;
    const std::optional<QVariantMap> values = editedValues(true);
    if (values && *values == m_shown)
        return true;
    if (!values) {
        editedValues(); // says what is wrong
        return false;
    }
    if (m_rows.update(m_index, *values))
        return true;
    m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_rows.errorText());
    return false;
}

void InstitutionDialog::reject()
{
    if (keepEdits())
        QDialog::reject();
}

void InstitutionDialog::moveTo(int index)
{
    if (index < 0 || index >= m_rows.count() || !keepEdits())
        return;
    reload(index);
}

void InstitutionDialog::newRecord()
{
    if (!keepEdits())
        return;
    const qint64 code = InstitutionService(m_dm, m_dialogs).createInstitution();
    if (code == 0)
        return;
    if (!m_rows.reload())
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_rows.errorText());
    showRow(m_rows.indexOfKey(double(code)));
    m_title->setFocus();
}

void InstitutionDialog::save()
{
    if (m_index < 0)
        return;
    const std::optional<QVariantMap> values = editedValues();
    if (!values)
        return;
    if (!m_rows.update(m_index, *values)) {
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_rows.errorText());
        return;
    }
    reload(m_index);
}

void InstitutionDialog::removeCurrent()
{
    if (m_index < 0)
        return;
    if (!m_rows.remove(m_index))
        m_dialogs.message(Dialogs::Icon::Critical, kCaption, m_rows.errorText());
    reload(m_index);
}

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

void InstitutionDialog::setLogo(const QString &base64)
{
    m_logo = base64;
    const QImage image = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()));
    if (image.isNull()) {
        m_logoView->clear();
        return;
    }
    m_logoView->setPixmap(QPixmap::fromImage(
        image.scaled(m_logoView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
