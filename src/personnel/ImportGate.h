#pragma once

class AppSettings;
class Dialogs;

// The module password asked when an import screen is made. A wrong answer (or a cancelled box)
// ends the program at once, without a message; the right one is acknowledged.
namespace ImportGate {

// True when the screen may open; false after the program was told to end.
bool pass(const AppSettings &settings, Dialogs &dialogs);

} // namespace ImportGate
