/*
 * Holds the rules for editing PERSONEL rows and leaves reading, moving and saving to a
 * RecordScreen. Setters put values into the current row through m_records; at saving, check can
 * refuse the values with a sentence, and beforeWrite trims the user name and hashes a newly typed
 * password. Both ask m_records whether the password was edited, which keeps a stored hash apart
 * from typed text. The photograph becomes Base64 text on the way in and an image again on the way
 * out.
 */
#include "ProgramUsers.h"

#include "DbRules.h"
#include "Dialogs.h"
#include "PasswordHash.h"
#include "TypedValues.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
const auto kPassword = u"PAROLA"_s;
const auto kPhoto = u"RESIM"_s;
const auto kRole = u"YETKI"_s;

RecordScreen::Definition definition()
{
    RecordScreen::Definition d;
    d.caption = ProgramUsers::caption();
    d.table = u"PERSONEL"_s;
    d.keyColumn = u"SIRA"_s;
    d.columns = {u"SIRA"_s,     u"AD"_s,      u"SOYAD"_s,    u"TCKIMLIK"_s, u"BABAAD"_s,
                 u"ADRES1"_s,   u"TEL1"_s,    u"FAX"_s,      u"EMAIL"_s,    u"KULLANICI"_s,
                 kPassword,     u"BANKAAD"_s, u"HESAPNO"_s,  kPhoto,        u"CEPTEL"_s,
                 u"OGDURUMU"_s, u"UYRUGU"_s,  u"ISTIHDAM"_s, kRole};
    d.showNewKey = true;
    d.largestKey = std::numeric_limits<qint32>::max();
    return d;
}

} // namespace

// The callbacks hold `this`, so the object must stay where it was built; a copy's records would go
// on calling the first one. They also read m_records, so they can run only once it is constructed.
ProgramUsers::ProgramUsers(QSqlDatabase db, Dialogs &dialogs)
    : m_dialogs(dialogs)
    , m_records(std::move(db), dialogs, definition(),
                // A new user is an administrator, as every user was before roles.
                {.newRow =
                     [](const QVariant &) {
                         return QVariantMap{{kRole, 0}};
                     },
                 .check = [this](const QVariantMap &values) { return check(values); },
                 .beforeWrite = [this](QVariantMap &values) { beforeWrite(values); },
                 .afterInsert = {},
                 .afterSave =
                     [this](const QVariantMap &) {
                         m_dialogs.messageWithYes(Dialogs::Icon::Information, caption(),
                                                  savedText());
                     }})
{
}

QString ProgramUsers::caption()
{
    return u"Kullanıcı Kayıt Ekranı"_s;
}

QStringList ProgramUsers::roleChoices()
{
    return {u"Yönetici"_s, u"Operatör"_s};
}

int ProgramUsers::roleIndex(const QVariant &stored)
{
    return stored.toInt() == int(UserRole::Operator) ? 1 : 0;
}

// Indexes follow the order of roleChoices: 1 is Operator, and every other index, the -1 of a box
// with nothing chosen included, gives Administrator. Reordering that list without changing this
// and roleIndex would swap the two roles.
QVariant ProgramUsers::roleValue(int index)
{
    return index == 1 ? int(UserRole::Operator) : int(UserRole::Administrator);
}

QString ProgramUsers::savedText()
{
    return u"Bilgiler Kayıt Edildi"_s;
}

QString ProgramUsers::passwordTooLongText()
{
    return u"Parola en fazla %1 bayt olabilir (Türkçe harfler ikişer bayt sayılır). Daha uzun "
           u"bir parolanın fazlası dikkate alınmazdı; lütfen daha kısa bir parola yazınız."_s.arg(
               PasswordHash::kMaxBytes);
}

QString ProgramUsers::phoneText()
{
    return u"Tel - Fax alanlarına yalnızca rakam yazılabilir (en çok %1)."_s.arg(
        std::numeric_limits<qint32>::max());
}

QStringList ProgramUsers::educationChoices()
{
    return {u"İlköğretim"_s, u"Ortaöğretim"_s,   u"Lise"_s,  u"Ön Lisans"_s,
            u"Lisans"_s,     u"Yüksek Lisans"_s, u"Master"_s};
}

QStringList ProgramUsers::nationalityChoices()
{
    return {u"TC"_s, u"Diğer"_s};
}

QStringList ProgramUsers::employmentChoices()
{
    return {u"Çalışıyor"_s, u"Çalışmıyor"_s};
}

bool ProgramUsers::open()
{
    if (!m_records.reload())
        return false;
    return m_records.count() > 0 ? m_records.last() : m_records.addNew();
}

// An empty box drops the edit instead of setting an empty value, because an edited password is
// hashed at saving and the empty text would replace the stored one.
void ProgramUsers::setPassword(const QString &typed)
{
    if (typed.isEmpty())
        m_records.dropEdit(kPassword);
    else
        m_records.setValue(kPassword, typed);
}

// An empty box gives a null int, a refused text an invalid QVariant with `problem` filled. Both
// are null and `problem` is not touched otherwise, so pass it in empty and test it, not the
// result. Values end at 2147483647: " 5551234 " gives 5551234, but "5321234567" overflows and is
// refused.
QVariant ProgramUsers::readPhone(const QString &text, QString *problem)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool ok = false;
    const int number = trimmed.toInt(&ok);
    if (!ok || number < 0) {
        *problem = phoneText();
        return {};
    }
    return number;
}

// Gives the first problem found, or an empty string when the row may be written. The password has
// to be measured as typed, before beforeWrite replaces it with its hash.
QString ProgramUsers::check(const QVariantMap &values) const
{
    if (m_records.isEdited(kPassword) && !PasswordHash::fits(values.value(kPassword).toString()))
        return passwordTooLongText();
    for (const auto &[column, label, length] :
         {std::tuple{u"AD"_s, u"Adı"_s, 60}, std::tuple{u"SOYAD"_s, u"Soyadı"_s, 60},
          std::tuple{u"TCKIMLIK"_s, u"T.C. Kimlik No"_s, 20},
          std::tuple{u"BABAAD"_s, u"Baba Adı"_s, 80}, std::tuple{u"ADRES1"_s, u"Adres"_s, 100},
          std::tuple{u"EMAIL"_s, u"E-Mail"_s, 60},
          std::tuple{u"KULLANICI"_s, u"Kullanıcı Adı"_s, 60},
          std::tuple{u"BANKAAD"_s, u"Banka Adı"_s, 80},
          std::tuple{u"HESAPNO"_s, u"Hesap No"_s, 60}}) {
        const QString problem = TypedValues::lengthProblem(label, values.value(column), length);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// Changes only columns that are present: indexing the map with a missing key would add that column
// to it. A null name stays null instead of becoming empty text.
void ProgramUsers::beforeWrite(QVariantMap &values) const
{
    // The database compares names without their trailing blanks; stored that way, "ali " is
    // visibly the user "ali" it is to the sign-in.
    if (values.contains(u"KULLANICI"_s) && !values.value(u"KULLANICI"_s).isNull())
        values[u"KULLANICI"_s] = DbRules::withoutTrailingBlanks(
            values.value(u"KULLANICI"_s).toString());
    // Only a typed password is hashed: the stored value (a hash, or a plain one an older
    // database left for the sign-in to convert) stays exactly as it is.
    if (m_records.isEdited(kPassword))
        values[kPassword] = PasswordHash::hash(values.value(kPassword).toString());
}

QString ProgramUsers::photoDialogTitle()
{
    return u"Resim Seç"_s;
}

QString ProgramUsers::photoFilter()
{
    return u"Resim Seç JPG (*.jpg);;Resim Seç BMP (*.bmp)"_s;
}

QByteArray ProgramUsers::photoBytes(const QString &fileName)
{
    // For a name without a dot, section gives the whole name, hence the separate test for one:
    // "jpg" alone is not taken as a JPEG. The comparison is exact: "a.b.jpg" is decoded, while
    // "a.Jpg" and "a.jpeg" keep their own bytes.
    const QString suffix = QFileInfo(fileName).fileName().section(u'.', -1);
    const bool jpeg = fileName.contains(u'.') && (suffix == u"jpg"_s || suffix == u"JPG"_s);
    if (jpeg) {
        QImage decoded;
        if (!decoded.load(fileName, "JPG"))
            return {};
        QImage bitmap(decoded.size(), QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the bitmap is saved.
        QPainter(&bitmap).drawImage(0, 0, decoded);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        bitmap.save(&buffer, "BMP");
        return bytes;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Pictures of users are small; a file beyond this is no photograph to keep in the table.
    constexpr qint64 kLargest = 32 * 1024 * 1024;
    // Tested before reading, so a larger file is not loaded into memory; one of exactly 33554432
    // bytes still passes.
    if (file.size() > kLargest)
        return {};
    const QByteArray bytes = file.readAll();
    // Decoding is only a test here; the file's own bytes are returned.
    return QImage::fromData(bytes).isNull() ? QByteArray() : bytes;
}

bool ProgramUsers::loadPhoto(const QString &fileName)
{
    const QByteArray bytes = photoBytes(fileName);
    if (bytes.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, caption(),
                          u"Resim okunamadı: %1"_s.arg(QFileInfo(fileName).fileName()));
        return false;
    }
    // RESIM is a text column: the picture's bytes go in as Base64, which every character set
    // carries unchanged.
    m_records.setValue(kPhoto, QString::fromLatin1(bytes.toBase64()));
    return true;
}

void ProgramUsers::clearPhoto()
{
    m_records.setValue(kPhoto, QVariant(QMetaType::fromType<QByteArray>()));
}

QImage ProgramUsers::photo() const
{
    const QByteArray stored = m_records.value(kPhoto).toByteArray();
    // Base64 is tried first; picture bytes stored raw do not survive that decoding as a picture,
    // so the stored bytes are then read directly. When neither gives a picture, as with an empty
    // column, the image is null.
    const QImage written = QImage::fromData(QByteArray::fromBase64(stored));
    // A picture an older program wrote as it was.
    return written.isNull() ? QImage::fromData(stored) : written;
}
