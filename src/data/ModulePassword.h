#pragma once

#include <QString>

class AppSettings;
class Dialogs;

// The module password guards the screens that change terminal data, the removal of a terminal's
// administrators and the renumbering of persons. It is kept only as a bcrypt hash in the setting
// ModulePasswordHash.
namespace ModulePassword {

bool check(const AppSettings &settings, const QString &typed);

// Asks for the password in a masked input box with `title` and `prompt`; true only when the
// answer is the module password (a cancelled box is a wrong answer).
bool ask(const AppSettings &settings, Dialogs &dialogs, const QString &title, const QString &prompt);

// Whether the password is still the one the program comes with (the setting is missing or holds
// the built-in hash). Costs no hash check.
bool isDefault(const AppSettings &settings);

// Sets a new module password: `old` must be the current one, `typed` and `repeated` equal, not
// empty, neither the current one nor the built-in one, and within bcrypt's 72 bytes. The new hash
// is written to the settings file at once. Empty on success, else why not, in Turkish; a refused
// or unwritable change leaves the password as it was.
QString change(AppSettings &settings, const QString &old, const QString &typed,
               const QString &repeated);

} // namespace ModulePassword
