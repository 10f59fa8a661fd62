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

} // namespace ModulePassword
