#pragma once

#include "DataModule.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"

#include <QTextStream>

#include <memory>

// The main window of a benchmark, with the program's real parts, signed in to institution 1 on
// the database `dm` points at: made, not yet started. Null, with the reason written to `out`,
// when `dm` cannot be opened.
inline std::unique_ptr<MainWindow> signedInBenchWindow(DataModule &dm, Dialogs &dialogs,
                                                       QTextStream &out)
{
    QString error;
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return nullptr;
    }
    return MainWindowWiring::create(dm, dialogs, [&dm](QWidget *) {
        dm.session().loginAccepted = true;
        dm.session().activeInstitutionCode = QStringLiteral("1");
    });
}
