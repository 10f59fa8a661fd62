#pragma once

#include "Session.h"

#include <QString>

#include <functional>

class Clock;
class QWidget;

// What the main window leaves to the other parts of the program. Each is optional: a missing
// piece is skipped (and a missing screen leaves its command disabled), so the window also runs
// headless in tests with scripted stand-ins.
struct MainWindowSeams
{
    // The modal sign-in and, after an accepted sign-in, the institution selection. Sets the
    // data module's loginAccepted and activeInstitutionCode.
    std::function<void(QWidget *parent)> signIn;
    // Connects every registry terminal and marks the rows it connected.
    std::function<void()> connectAllTerminals;
    // One tick of the polling timer; the passage layer decides by the working mode and
    // terminalFamily what it runs. What it recorded is shown through
    // MainWindow::passageRecorded() (once for the passages told together) and its end told by
    // MainWindow::passageWorkEnded(), both later when the work runs on a thread of its own.
    std::function<void()> pollTick;
    // Runs the polling cycle of `family` (ZKTeco, SmackBio or card reader) once, from the
    // registry's first row: the offline download. Its end is told as a tick's.
    std::function<void(TerminalFamily family)> runCycle;
    // After a command's screen closed: the terminals it borrowed go back to their poller.
    std::function<void()> screenClosed;
    // "Now" for the audit trail of "Satır Sil" and for the list of the persons inside; the
    // computer's clock when unset. Outlives the window.
    const Clock *clock = nullptr;
};
