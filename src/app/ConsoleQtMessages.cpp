/*
 * Installs a process-wide Qt message handler that drops everything below critical and writes the
 * rest to standard error as bare text.
 */
#include "ConsoleQtMessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

void printCriticalOnly(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void keepQtNotesOffTheConsole()
{
    qInstallMessageHandler(printCriticalOnly);
}
