#include "StartUpScreens.h"

#include "CycleReceipt.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PaperReceipt.h"
#include "WindowSize.h"

StartUp::Parts startUpScreens()
{
    StartUp::Parts parts;
    parts.openMainWindow = [](DataModule &dm, Dialogs &dialogs) -> std::unique_ptr<QObject> {
        std::unique_ptr<MainWindow> window = MainWindowWiring::create(dm, dialogs);
        // Its natural size, but never beyond a small or scaled screen: the grids scroll.
        resizeWithinScreen(window.get(), window->sizeHint());
        window->show();
        return window;
    };
    parts.receiptStep = [](DataModule &dm, const Clock &clock) {
        return CycleReceipt::step(dm, clock, PaperReceipt::output());
    };
    return parts;
}
