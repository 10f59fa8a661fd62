#pragma once

#include "DatabaseBackup.h"

#include <QDate>
#include <QString>

#include <functional>

class AppSettings;
class Clock;
class DataModule;
class Dialogs;

// "Eski Geçişleri Sil": removes the passages (ISLEM) dated more than RetainPassageMonths months
// before today, behind the module password and only once a fresh copy of the database has been
// made, and says how many went. Off while the setting is 0 or missing.
class PassageRetention
{
public:
    PassageRetention(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                     DatabaseBackup::CopyStep copy = {});

    // Called with true before the long parts (the copy, the removal) and with false after.
    void setBusyHook(std::function<void(bool busy)> hook) { m_busy = std::move(hook); }

    static QString title();
    // RetainPassageMonths; 0 (off) when missing, not a whole number or not positive.
    static int months(const AppSettings &settings);
    // The first day that is kept: passages dated before it go.
    static QDate firstKeptDay(const QDate &today, int months);

    // The command, ending with one message. The number of passages removed, or -1 when the
    // command stopped before removing anything.
    int run();

private:
    bool countOlder(const QDate &firstKept, int *count);
    void say(const QString &text, bool failure = true);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    DatabaseBackup::CopyStep m_copy;
    std::function<void(bool)> m_busy;
};
