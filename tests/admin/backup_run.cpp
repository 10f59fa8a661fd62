// "Yedek Al" in a process of its own, for the tests that kill a backup halfway or hold one
// open: backup_run SETTINGS-FILE. VELINDO_CRASH_AT=N ends the process at the Nth step of the
// copies, as a kill would; VELINDO_PAUSE_AT=STEP prints "paused STEP" at that step and waits for
// a line on the standard input. Prints the closing message and exits 0 when the backup was made.
#include "AppSettings.h"
#include "ConsoleDialogs.h"
#include "CrashPoint.h"
#include "DataModule.h"
#include "DatabaseBackup.h"
#include "FirebirdEnvironment.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Remembers whether the closing message was the one of a backup made.
class RunDialogs : public ConsoleDialogs
{
public:
    using ConsoleDialogs::ConsoleDialogs;
    void message(Icon icon, const QString &title, const QString &text) override
    {
        made = text.startsWith(DatabaseBackup::doneText(QString()));
        ConsoleDialogs::message(icon, title, text);
    }
    bool made = false;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (app.arguments().size() != 2) {
        out << "usage: backup_run SETTINGS-FILE" << Qt::endl;
        return 2;
    }
    AppSettings settings(app.arguments().at(1));
    DataModule dm(settings);
    QString error;
    // The engine as the program sets it up, so this process shares the database with the test.
    if (!FirebirdEnvironment::prepare(settings.databasePath(), &error) || !dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    {
        QSqlQuery first(dm.database());
        if (first.exec(u"SELECT FIRST 1 BLGLKODU FROM KOOPERATIF ORDER BY BLGLKODU"_s)
            && first.next())
            dm.session().activeInstitutionCode = first.value(0).toString();
    }
    const QByteArray pauseAt = qgetenv("VELINDO_PAUSE_AT");
    RunDialogs dialogs(out);
    DatabaseBackup backup(dm, dialogs);
    backup.setCheckpoint([&](const char *step) {
        CrashPoint::reach(step);
        if (!pauseAt.isEmpty() && pauseAt == step) {
            out << "paused " << step << Qt::endl;
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return;
        }
    });
    backup.run();
    return dialogs.made ? 0 : 1;
}
