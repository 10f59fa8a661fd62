/*
 * Asks for the module password and confirms a right answer with a message. After endProgram()
 * control still returns to the caller, which must give up the screen on false.
 */
#include "ImportGate.h"

#include "Dialogs.h"
#include "ModulePassword.h"

using namespace Qt::StringLiterals;

namespace ImportGate {

bool pass(const AppSettings &settings, Dialogs &dialogs)
{
    if (!ModulePassword::ask(settings, dialogs, u"Programa Giriş"_s,
                             u"Data Alma Modülüne girmek için şifreyi Giriniz:"_s)) {
        dialogs.endProgram();
        return false;
    }
    dialogs.message(Dialogs::Icon::Information, u"Tebrikler"_s,
                    u"Data Alma Modülüne Girişiniz Onaylandı.Tebrikler ..!"_s);
    return true;
}

} // namespace ImportGate
