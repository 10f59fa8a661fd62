#include "ConsoleDialogs.h"
#include "EditorStyle.h"
#include "QtDialogs.h"
#include "QtTranslations.h"
#include "QuitOnSignal.h"
#include "StartUpScreens.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Command-line work runs without a window system.
    if (StartUp::isConsoleRun(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream err(stderr);
        ConsoleDialogs dialogs(err);
        StartUp startUp(dialogs, out, startUpScreens());
        return startUp.run(app.arguments());
    }

    QApplication app(argc, argv);
    installTurkishQtTexts(app); // without the translation Qt's own texts stay English
    applyEditorStyle(app);
    QuitOnSignal quitOnSignal;
    QtDialogs dialogs;
    StartUp startUp(dialogs, out, startUpScreens());
    const int code = startUp.run(app.arguments());
    return code == StartUp::RunEventLoop ? app.exec() : code;
}
