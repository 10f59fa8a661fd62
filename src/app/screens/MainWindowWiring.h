#pragma once

#include <functional>
#include <memory>

class Clock;
class Dialogs;
class QWidget;
class DataModule;
class MainWindow;

// The main window with the program's real parts: the sign-in, the terminal controls over our
// protocol, the passage layer's polling and connect-all, and every screen that exists so far.
namespace MainWindowWiring {

// `signIn` stands in for the sign-in screen when set (a script or a test signs in instead).
// `clock`, when set, is the passage layer's "today" and must outlive the window; without it the
// computer's clock is used.
std::unique_ptr<MainWindow> create(DataModule &dm, Dialogs &dialogs,
                                   std::function<void(QWidget *)> signIn = {},
                                   const Clock *clock = nullptr);

} // namespace MainWindowWiring
