// The poll-once command as a program of its own, so that tests can kill it at any point.
#include "PollOnceCommand.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return PollOnceCommand::run(app.arguments(), out, err);
}
