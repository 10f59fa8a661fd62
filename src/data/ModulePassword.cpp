/*
 * Checks typed passwords against the stored hash and replaces that hash on request. ask() and
 * change() both go through check(), so one rule decides what counts as the current password.
 */
#include "ModulePassword.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "PasswordHash.h"

using namespace Qt::StringLiterals;

namespace ModulePassword {

namespace {
const auto kKey = u"ModulePasswordHash"_s;
}

bool check(const AppSettings &settings, const QString &typed)
{
    return PasswordHash::verify(typed, settings.modulePasswordHash());
}

bool ask(const AppSettings &settings, Dialogs &dialogs, const QString &title, const QString &prompt)
{
    const std::optional<QString> typed = dialogs.inputText(title, prompt, true);
    // A cancelled box gives no value and stops here, before any hash is computed.
    return typed && check(settings, *typed);
}

bool isDefault(const AppSettings &settings)
{
    return settings.modulePasswordHash() == AppSettings::defaultModulePasswordHash();
}

// Each refusal returns before the settings are touched, and the old password is checked first, so
// a wrong one learns nothing about the new.
QString change(AppSettings &settings, const QString &old, const QString &typed,
               const QString &repeated)
{
    if (!check(settings, old))
        return u"Eski şifre hatalı; modül şifresi değiştirilmedi."_s;
    if (typed.isEmpty())
        return u"Yeni şifre boş olamaz."_s;
    if (typed != repeated)
        return u"Yeni şifre ile tekrarı aynı değil; ikisini de yeniden yazınız."_s;
    if (!PasswordHash::fits(typed))
        return u"Yeni şifre çok uzun: en çok %1 bayt (Türkçe harfler ikişer bayt) sayılır."_s.arg(
            PasswordHash::kMaxBytes);
    // Plain text can be compared here because `old` has already matched the stored hash.
    if (typed == old)
        return u"Yeni şifre eskisiyle aynı."_s;
    // The built-in one stands in README: taking it again would undo the change.
    if (PasswordHash::verify(typed, AppSettings::defaultModulePasswordHash()))
        return u"Yeni şifre programın hazır gelen şifresi olamaz."_s;
    const QString hash = PasswordHash::hash(typed);
    if (hash.isEmpty())
        return u"Şifre korumalı biçime çevrilemedi; modül şifresi değiştirilmedi."_s;
    // Kept so that a failed sync can put the earlier hash back; otherwise the running program
    // would accept the new password after reporting that nothing changed.
    const QString before = settings.modulePasswordHash();
    settings.setValue(kKey, hash);
    if (!settings.sync()) {
        settings.setValue(kKey, before);
        return u"Ayar dosyasına yazılamadı (%1); modül şifresi değiştirilmedi."_s.arg(
            settings.fileName());
    }
    return QString();
}

} // namespace ModulePassword
