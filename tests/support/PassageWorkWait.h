#pragma once

#include "MainWindow.h"

#include <QSignalSpy>

// The main window's passage work runs on a thread of its own: these ask for it as the window
// would and wait for its end, and with it for what it recorded to be shown. The bound only keeps
// a fault from hanging the test; it measures nothing.
namespace PassageWorkWait {

constexpr int kBoundMs = 60000;

// Runs `ask` (a tick, the download button) and waits for the end of the work it started. A test
// that asks for the work itself has the window's timer stopped, so that no tick of the timer's
// runs among its own while it waits.
template<typename Ask>
[[nodiscard]] bool after(MainWindow &window, Ask ask)
{
    window.pollTimer().stop();
    QSignalSpy ended(&window, &MainWindow::passageWorkEnded);
    ask();
    return ended.wait(kBoundMs);
}

// One tick of the polling timer, to its end.
[[nodiscard]] inline bool tick(MainWindow &window)
{
    return after(window, [&window] { window.pollTick(); });
}

} // namespace PassageWorkWait
