/*
 * Builds a bare 800 by 600 window that shows the program's title.
 */
#include "PlaceholderMainWindow.h"

#include "StartUp.h"

PlaceholderMainWindow::PlaceholderMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(StartUp::programTitle());
    resize(800, 600);
}
