/*
 * Compares the typed text with the module password first; callers must stop on false, because
 * control still comes back to them after endProgram().
 */
#include "ModulePasswordGate.h"

#include "Dialogs.h"
#include "ModulePassword.h"

using namespace Qt::StringLiterals;

namespace ModulePasswordGate {

bool pass(const AppSettings &settings, Dialogs &dialogs, const QString &typed,
          const QString &confirmation)
{
    if (!ModulePassword::check(settings, typed)) {
        dialogs.endProgram();
        return false;
    }
    dialogs.message(Dialogs::Icon::Information, u"Tebrikler"_s, confirmation);
    return true;
}

} // namespace ModulePasswordGate
