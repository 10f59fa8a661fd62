#include "ConsoleDialogs.h"
#include "ConsoleQtMessages.h"
#include "EditorStyle.h"
#include "KeyboardPolicy.h"
#include "QtDialogs.h"
#include "QtTranslations.h"
#include "StartUpScreens.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Command-line work runs without a window system.
    if (StartUp::isConsoleRun(arguments)) {
        keepQtNotesOffTheConsole();
        // A report lays out text, which needs fonts: a GUI application without a window system.
        std::unique_ptr<QCoreApplication> app;
        if (StartUp::drawsPages(arguments)) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        installTurkishQtTexts(*app); // Qt's own words of --help ("Kullanım:")
        QTextStream err(stderr);
        ConsoleDialogs dialogs(err);
        StartUp startUp(dialogs, out, startUpScreens());
        return startUp.run(app->arguments());
    }

    preferTurkishDates();
    QApplication app(argc, argv);
    installTurkishQtTexts(app); // without the translation Qt's own texts stay English
    applyEditorStyle(app);
    installKeyboardPolicy(app);
    QtDialogs dialogs;
    StartUp::Parts parts = startUpScreens();
    parts.quitOnSignal = true;
    StartUp startUp(dialogs, out, std::move(parts));
    const int code = startUp.run(app.arguments());
    return code == StartUp::RunEventLoop ? app.exec() : code;
}
