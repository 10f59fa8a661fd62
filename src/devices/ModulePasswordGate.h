#pragma once

#include <QString>

class AppSettings;
class Dialogs;

// The gate in front of a screen's work that changes terminal data or imports personnel: what the
// operator typed into the screen's password box against the module password.
namespace ModulePasswordGate {

// A mismatch (a trailing blank included) ends the program at once, without a message, and
// returns false. A match shows `confirmation` under "Tebrikler" and returns true.
bool pass(const AppSettings &settings, Dialogs &dialogs, const QString &typed,
          const QString &confirmation);

} // namespace ModulePasswordGate
