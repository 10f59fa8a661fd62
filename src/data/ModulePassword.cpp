/*
 * Verifies typed text against the stored hash; ask adds the masked prompt.
 */
#include "ModulePassword.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "PasswordHash.h"

namespace ModulePassword {

bool check(const AppSettings &settings, const QString &typed)
{
    return PasswordHash::verify(typed, settings.modulePasswordHash());
}

bool ask(const AppSettings &settings, Dialogs &dialogs, const QString &title, const QString &prompt)
{
    const std::optional<QString> typed = dialogs.inputText(title, prompt, true);
    // A cancelled box stops before the hash check; an empty answer is still checked.
    return typed && check(settings, *typed);
}

} // namespace ModulePassword
