#pragma once

#include "RecordScreen.h"
#include "Session.h"

#include <QImage>
#include <QStringList>

class Dialogs;

// The program users screen without its widgets: the PERSONEL rows, opened on the last one (or a
// new one when there is none), "Bilgileri Kaydet" with its message, "Üye Kaydını Sil", the
// photograph and the password. The "Parola" field is empty for a stored user: a typed value
// becomes the new password when the row is saved, stored only as a bcrypt hash, and an empty
// field keeps the stored one. The three choice boxes are bound to OGDURUMU, UYRUGU and ISTIHDAM,
// which the list shows.
class ProgramUsers
{
public:
    ProgramUsers(QSqlDatabase db, Dialogs &dialogs);
    ProgramUsers(const ProgramUsers &) = delete;
    ProgramUsers &operator=(const ProgramUsers &) = delete;

    static QString caption();
    static QString savedText();
    static QString passwordTooLongText();
    static QString phoneText();
    static QStringList educationChoices();
    static QStringList nationalityChoices();
    static QStringList employmentChoices();
    // "Yetki": what the user may open (YETKI; NULL in rows from before roles is an
    // administrator). The choice box's index and the stored value, both ways.
    static QStringList roleChoices();
    static int roleIndex(const QVariant &stored);
    static QVariant roleValue(int index);

    RecordScreen &records() { return m_records; }

    // Reads the users and goes to the last one, or starts a new one when there is none.
    bool open();

    // A typed password for the current row; empty takes back what was typed.
    void setPassword(const QString &typed);
    // "Tel - Fax": a whole number, or an empty box for none; other text is refused (false, the
    // sentence in `problem`).
    static QVariant readPhone(const QString &text, QString *problem);

    // The photograph: the file dialog's title and filter, loading by the photograph rules (a
    // picture that cannot be read is said so and changes nothing), and clearing. Both put the
    // row in edit mode; "Bilgileri Kaydet" stores it, as Base64 text (RESIM is a text BLOB).
    static QString photoDialogTitle();
    static QString photoFilter();
    bool loadPhoto(const QString &fileName);
    void clearPhoto();
    QImage photo() const;
    // The bytes stored for the picture in `fileName`: a file named exactly ".jpg" or ".JPG" is
    // decoded as JPEG and drawn onto a bitmap of its size; any other is taken as it is. Empty
    // when it is no picture.
    static QByteArray photoBytes(const QString &fileName);

private:
    QString check(const QVariantMap &values) const;
    void beforeWrite(QVariantMap &values) const;

    Dialogs &m_dialogs;
    RecordScreen m_records;
};
