/*
 * Each text is built fresh from a literal and no state is kept, so calls need no order; a changed
 * wording no longer equals what rows written earlier hold.
 */
#include "PassageTexts.h"

using namespace Qt::StringLiterals;

namespace PassageTexts {

QString entry()
{
    return u"Giriş"_s;
}

QString exit()
{
    return u"Çıkış"_s;
}

QStringList terminalDirections()
{
    // The null string at the end is the choice for a direction not set.
    return {entry(), exit(), u"Giriş / Çıkış"_s, QString()};
}

QString entryGranted()
{
    return u"Giriş İzni Verildi Teşekkürler"_s;
}

QString exitGranted()
{
    return u"Çıkış İzni Verildi Teşekkürler"_s;
}

QString refused()
{
    return u"Giriş Reddedildi"_s;
}

QString noAllowance()
{
    return u"Geçiş Hakkı Yok"_s;
}

QString departed()
{
    return u"Personel Ayrılmıştır"_s;
}

QString passageAllowed()
{
    return u"Geçiş Hakkı Var"_s;
}

QString toiletAllowed()
{
    return u"Tuvalet Hakkı Var"_s;
}

QString noAccount()
{
    return u"Hesap Tanımsız"_s;
}

} // namespace PassageTexts
