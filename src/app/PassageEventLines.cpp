#include "PassageEventLines.h"

#include "JournalLine.h"
#include "PassageWorker.h"
#include "PollOnceCommand.h"
#include "TerminalReconnector.h"

using namespace Qt::StringLiterals;

namespace PassageEventLines {

void attach(PassageWorker &work, QObject *context, std::function<QSqlDatabase()> db, Say say,
            bool passages)
{
    if (passages)
        QObject::connect(&work, &PassageWorker::passageRecorded, context, [db, say](qint64 sirakod) {
            say(JournalLine::Info, PollOnceCommand::passageLine(db(), sirakod));
        });
    for (auto signal : {&PassageWorker::tickFailed, &PassageWorker::databaseLost})
        QObject::connect(&work, signal, context,
                         [say](const QString &text) { say(JournalLine::Error, text); });
    QObject::connect(&work, &PassageWorker::databaseBack, context,
                     [say](const QString &text) { say(JournalLine::Info, text); });
    for (auto signal :
         {&PassageWorker::recordSkipped, &PassageWorker::warning, &PassageWorker::terminalNotRead})
        QObject::connect(&work, signal, context,
                         [say](const QString &text) { say(JournalLine::Warning, text); });
    QObject::connect(&work, &PassageWorker::linkStateChanged, context,
                     [say](int sira, const QString &code, const QString &state) {
                         const bool up = state
                                         == TerminalReconnector::textOf(
                                             TerminalReconnector::State::Connected);
                         say(up ? JournalLine::Info : JournalLine::Warning,
                             u"%1. terminal (%2): %3"_s.arg(QString::number(sira), code.trimmed(),
                                                            state));
                     });
}

} // namespace PassageEventLines
