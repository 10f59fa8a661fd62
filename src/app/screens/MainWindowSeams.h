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
    // Closes the links of SmackBio terminals 1 and 2 (before the screens that reach terminals
    // themselves); they stay closed until the next start.
    std::function<void()> closeSmackBioLinks;
    // Returns once no terminal work of the polling is in flight: before a screen that suspended
    // polling opens, for it to find the terminals free.
    std::function<void()> terminalsFree;
    // "Now" for the audit trail of "Satır Sil" and for the list of the persons inside; the
    // computer's clock when unset. Outlives the window.
    const Clock *clock = nullptr;
};
