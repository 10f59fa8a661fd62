/*
 * Fills two hooks of the start: one creates and shows the main window and passes its ownership to
 * the caller, the other runs the receipt step with paper output.
 */
#include "StartUpScreens.h"

#include "CycleReceipt.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PaperReceipt.h"

StartUp::Parts startUpScreens()
{
    StartUp::Parts parts;
    parts.openMainWindow = [](DataModule &dm, Dialogs &dialogs) -> std::unique_ptr<QObject> {
        std::unique_ptr<MainWindow> window = MainWindowWiring::create(dm, dialogs);
        window->show();
        return window;
    };
    parts.receiptStep = [](DataModule &dm, const Clock &clock) {
        return CycleReceipt::step(dm, clock, PaperReceipt::output());
    };
    return parts;
}
