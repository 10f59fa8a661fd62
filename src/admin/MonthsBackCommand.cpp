/*
 * Decides whether a command that changes records older than a number of months may start, and
 * makes the database copy it needs first. A command calls mayStart, which gives the months, then
 * freshCopy, which gives the copy's path. An empty optional from either means the refusal has
 * already been shown, so the caller only has to stop. Nothing is kept between calls.
 */
#include "MonthsBackCommand.h"

#include "AppSettings.h"
#include "Clock.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "ModulePassword.h"

using namespace Qt::StringLiterals;

namespace MonthsBackCommand {

namespace {
void refuse(Dialogs &dialogs, const Words &words, const QString &text)
{
    dialogs.message(Dialogs::Icon::Warning, words.title, text);
}
} // namespace

// An empty or unreadable text fails the conversion: " 6 " gives 6, while "3.5", "6 ay" and "-2"
// give 0.
int months(const AppSettings &settings, const QString &setting)
{
    bool ok = false;
    const int value = settings.value(setting).toString().trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// The password is asked last, so a command that is off or runs on a client stops without asking
// for it.
std::optional<int> mayStart(DataModule &dm, Dialogs &dialogs, const Words &words)
{
    const int value = months(dm.settings(), words.setting);
    if (value == 0) {
        refuse(dialogs, words, u"%1 ayarı kapalı; %2"_s.arg(words.setting, words.nothingDone));
        return std::nullopt;
    }
    // The copy is made of the local file: a host's database is changed on the host.
    if (dm.session().connectionMode == u"client"_s) {
        refuse(dialogs, words,
               u"Program ana makinadaki veritabanına bağlı. %1; %2"_s.arg(words.onlyOnHost,
                                                                          words.nothingDone));
        return std::nullopt;
    }
    if (!ModulePassword::ask(dm.settings(), dialogs, words.title, words.prompt)) {
        refuse(dialogs, words, u"Şifre yanlış; %1"_s.arg(words.nothingDone));
        return std::nullopt;
    }
    return value;
}

std::optional<QString> freshCopy(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                 const DatabaseBackup::CopyStep &copy,
                                 const std::function<void(bool)> &busy, const Words &words)
{
    DatabaseBackup backup(dm, dialogs, copy);
    backup.setBusyHook(busy);
    QString target;
    QString error;
    // Named by the moment, so that every run has a copy of its own next to "Yedek Al"'s.
    const QString name = u"DERNAMOYEDEK-%1.GDB"_s.arg(clock.now().toString(u"yyyyMMdd-HHmmss"_s));
    if (!backup.backUpDatabaseAs(name, &target, &error)) {
        refuse(dialogs, words, u"Yedek alınamadı; %1\n\n%2"_s.arg(words.nothingDone, error));
        return std::nullopt;
    }
    return target;
}

} // namespace MonthsBackCommand
