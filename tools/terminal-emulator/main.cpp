/*
 * Command-line entry point that either hosts emulated terminals in this process (serve, gui) or
 * sends one request to an emulator that is already running (present, enrol, signals, users,
 * faults). main creates the application object, parses the arguments into an Options and passes it
 * to serve or control. serve blocks in the event loop until the application quits, while control
 * connects, builds a JSON object from the options that were given, sends it and returns. Results
 * go to standard output and problems to standard error. The exit code is 2 for a bad command line
 * and 1 when starting, connecting or the request fails.
 */
#include "Emulator.h"
#include "EmulatorControl.h"
#include "EmulatorWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One buffered stream for the whole process, built on first use. Text written with a plain '\n'
// stays in its buffer, so serve and control flush it themselves.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Callers end messages with Qt::endl, which flushes, so an error is visible before the process
// returns.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Kept by hand, apart from the descriptions in Options, and it is the only help text printed. A
// new option has to be added in both places.
const char Usage[] = R"(Usage:
  terminal-emulator serve --family zk|smackbio --listen HOST:PORT [--listen HOST:PORT ...]
                          [--state FILE] [--delay-ms N] [--drop-after N] [--no-notices 1]
  terminal-emulator gui   (the same options as serve) [--on-top]
  terminal-emulator present --to HOST:PORT --user N [--inout 0|1] [--mode V] [--work N]
                            [--terminal N] [--at "dd.MM.yyyy hh:mm:ss"] [--count N]
  terminal-emulator present --to HOST:PORT --raw JSON [--count N]
  terminal-emulator enrol --to HOST:PORT --user N [--name TEXT] [--password TEXT] [--card N]
                          [--privilege P] [--enabled yes|no] [--finger F]
  terminal-emulator signals --to HOST:PORT
  terminal-emulator users --to HOST:PORT
  terminal-emulator faults --to HOST:PORT [--delay-ms N] [--drop-after N] [--refuse-ms N]
                           [--keep-log 0|1] [--page-rows N] [--pad-bytes N] [--empty-pages 0|1]
                           [--endless-log 0|1] [--clock-offset SECONDS]
                           [--wrong-ids 0|1] [--no-serials 0|1] [--restart 1]
                           [--no-notices 0|1] [--notice-flood N] [--notice-pad N]
)";

// Returns the exit code so that a caller can report and leave in one statement, as in return
// usage(...). An empty problem prints the usage text alone.
int usage(const QString &problem = QString())
{
    if (!problem.isEmpty())
        err() << problem << Qt::endl;
    err() << QString::fromUtf8(Usage);
    err().flush();
    return 2;
}

// One option set shared by every command. The parser therefore accepts an option the chosen
// command does not read, and it is ignored: users --card 5 behaves like users. The members serve
// both to register the options and to look them up later.
struct Options
{
    QCommandLineParser parser;
    // The third argument names a value, which makes the option require one: --no-notices by itself
    // is a parse error, --no-notices 1 is not.
    QCommandLineOption family{u"family"_s, u"zk or smackbio"_s, u"family"_s};
    QCommandLineOption listen{u"listen"_s, u"HOST:PORT to serve"_s, u"address"_s};
    QCommandLineOption state{u"state"_s, u"state file"_s, u"file"_s};
    QCommandLineOption delay{u"delay-ms"_s, u"answer late by N ms"_s, u"ms"_s};
    QCommandLineOption dropAfter{u"drop-after"_s, u"drop after N requests"_s, u"n"_s};
    QCommandLineOption refuse{u"refuse-ms"_s, u"refuse connections for N ms"_s, u"ms"_s};
    QCommandLineOption keepLog{u"keep-log"_s, u"1: refuse to clear or acknowledge the log"_s,
                               u"0|1"_s};
    QCommandLineOption to{u"to"_s, u"HOST:PORT of a running emulator"_s, u"address"_s};
    QCommandLineOption user{u"user"_s, u"user number"_s, u"n"_s};
    QCommandLineOption inout{u"inout"_s, u"0 entry, 1 exit"_s, u"n"_s};
    QCommandLineOption mode{u"mode"_s, u"verification mode"_s, u"v"_s};
    QCommandLineOption work{u"work"_s, u"work code"_s, u"n"_s};
    QCommandLineOption terminal{u"terminal"_s, u"terminal number the record reports"_s, u"n"_s};
    QCommandLineOption at{u"at"_s, u"dd.MM.yyyy hh:mm:ss"_s, u"time"_s};
    // No value name here, so this is a plain flag that takes no argument.
    QCommandLineOption onTop{u"on-top"_s, u"keep the window above others, bottom right"_s};
    QCommandLineOption count{u"count"_s, u"present N times"_s, u"n"_s};
    QCommandLineOption raw{u"raw"_s, u"the record as JSON, sent as it is"_s, u"json"_s};
    QCommandLineOption pageRows{u"page-rows"_s, u"at most N rows per list page"_s, u"n"_s};
    QCommandLineOption padBytes{u"pad-bytes"_s, u"pad every list row by N bytes"_s, u"n"_s};
    QCommandLineOption emptyPages{u"empty-pages"_s, u"1: list pages after the first are empty"_s,
                                  u"0|1"_s};
    QCommandLineOption endlessLog{u"endless-log"_s, u"1: FetchLogRecord never says end"_s, u"0|1"_s};
    QCommandLineOption clockOffset{u"clock-offset"_s, u"terminal clock ahead by N s (behind: -N)"_s,
                                   u"seconds"_s};
    QCommandLineOption name{u"name"_s, u"user name"_s, u"text"_s};
    QCommandLineOption password{u"password"_s, u"user password"_s, u"text"_s};
    QCommandLineOption card{u"card"_s, u"card number"_s, u"n"_s};
    QCommandLineOption privilege{u"privilege"_s, u"privilege"_s, u"p"_s};
    QCommandLineOption enabled{u"enabled"_s, u"yes or no"_s, u"yes|no"_s};
    QCommandLineOption finger{u"finger"_s, u"finger 0 to 9 to enrol"_s, u"f"_s};
    QCommandLineOption noSerials{u"no-serials"_s, u"1: log records go without their serial"_s,
                                 u"0|1"_s};
    QCommandLineOption wrongIds{u"wrong-ids"_s, u"1: every reply carries another id"_s, u"0|1"_s};
    QCommandLineOption restart{u"restart"_s, u"1: close every connection now, as a restart"_s,
                               u"1"_s};
    QCommandLineOption noNotices{u"no-notices"_s, u"1: send no notices, as a terminal of old"_s,
                                 u"0|1"_s};
    QCommandLineOption noticeFlood{u"notice-flood"_s, u"N empty notices a second"_s, u"n"_s};
    QCommandLineOption noticePad{u"notice-pad"_s, u"pad every notice by N bytes"_s, u"n"_s};

    Options()
    {
        // This only describes the argument; the parser does not enforce it. main checks the count
        // and the name.
        parser.addPositionalArgument(u"command"_s,
                                     u"serve, gui, present, enrol, signals, users, faults"_s);
        // A member left out of this list would be rejected on the command line as an unknown
        // option.
        parser.addOptions({family,    listen,     state,       delay,       dropAfter, refuse,
                           keepLog,   to,         user,        inout,       mode,      work,
                           terminal,  at,         onTop,       count,       raw,       pageRows,
                           padBytes,  emptyPages, endlessLog,  name,        password,  card,
                           privilege, enabled,    finger,      clockOffset, wrongIds,  restart,
                           noSerials, noNotices,  noticeFlood, noticePad});
    }
};

// An absent option counts as success and leaves value untouched, so the caller's default survives.
// On failure value may already be overwritten: --delay-ms=-1 with minimum 0 stores -1 and returns
// false. Callers must stop on false.
bool intOption(const Options &o, const QCommandLineOption &option, int &value, int minimum)
{
    if (!o.parser.isSet(option))
        return true;
    bool ok = false;
    // The whole text must be a number that fits an int, so 12x and 3000000000 both fail.
    value = o.parser.value(option).toInt(&ok);
    return ok && value >= minimum;
}

// Checks all its options before the emulator is created, so a bad command line opens no port.
int serve(const Options &o, bool withWindow)
{
    const QString family = o.parser.value(o.family);
    // A missing --family gives an empty value and fails here too. The one family applies to every
    // --listen address.
    if (family != u"zk"_s && family != u"smackbio"_s)
        return usage(u"--family zk ya da smackbio olmalı."_s);
    // Without --state nothing is kept: for long logs, whose every change would rewrite the file.
    if (!o.parser.isSet(o.listen))
        return usage(u"--listen gerekli."_s);
    QList<EmulatedTerminalConfig> terminals;
    // values() returns every --listen, in contrast to value(), which returns only the last one
    // given.
    for (const QString &address : o.parser.values(o.listen)) {
        QString host;
        quint16 port = 0;
        QHostAddress bind;
        if (!parseHostPort(address, host, port)
            || !bind.setAddress(host == u"localhost"_s ? u"127.0.0.1"_s : host))
            return usage(u"Geçersiz adres: %1 (HOST:PORT, HOST bir IP adresi)"_s.arg(address));
        terminals.append({address, family, bind, port});
    }
    EmulatorFaults faults;
    int noNotices = 0;
    // An option not given leaves the default of EmulatorFaults in place. noNotices is read through
    // an int because intOption writes only ints; 0 becomes false and any positive number true.
    if (!intOption(o, o.delay, faults.delayMs, 0) || !intOption(o, o.dropAfter, faults.dropAfter, 0)
        || !intOption(o, o.noNotices, noNotices, 0))
        return usage(u"--delay-ms, --drop-after ve --no-notices sıfır ya da pozitif tam sayı"
                     " olmalı."_s);
    faults.noNotices = noNotices != 0;

    Emulator emulator;
    QString error;
    if (!emulator.start(terminals, o.parser.value(o.state), error)) {
        err() << error << Qt::endl;
        return 1;
    }
    // The same faults go to every terminal. The port printed is the one the emulator reports, not
    // the one typed.
    for (int i = 0; i < emulator.terminalCount(); ++i) {
        emulator.setFaults(i, faults);
        out() << "listening " << emulator.key(i) << " port " << emulator.port(i) << ' '
              << emulator.family(i) << '\n';
    }
    // Needed before exec() blocks: a program reading these lines through a pipe would otherwise
    // not see them while the emulator runs.
    out().flush();
    // Declared after emulator, so it is destroyed first and never outlives the object it was built
    // on.
    std::unique_ptr<EmulatorWindow> window;
    if (withWindow) {
        window = std::make_unique<EmulatorWindow>(emulator);
        if (o.parser.isSet(o.onTop))
            window->keepInSight();
        window->show();
    }
    // Blocks here, which keeps the emulator and the window alive as locals until the loop ends.
    return QCoreApplication::exec();
}

// Each branch builds its request and sets done from the result; the flush, error text and exit
// code at the end are common to all. No event loop is started, so the return of a call on
// EmulatorControl is taken as its final outcome.
int control(const Options &o, const QString &command)
{
    QString host;
    quint16 port = 0;
    if (!parseHostPort(o.parser.value(o.to), host, port))
        return usage(u"--to HOST:PORT gerekli."_s);
    EmulatorControl control;
    // The connection is opened before the command's own options are checked, so with no emulator
    // reachable the exit code is 1 even if those options are wrong too.
    if (!control.open(host, port)) {
        err() << control.errorText() << Qt::endl;
        return 1;
    }
    bool done = false;
    if (command == u"present"_s) {
        QJsonObject present;
        // If both are given, --raw wins and --user is not sent. The options below are added in
        // either case.
        if (o.parser.isSet(o.raw)) {
            QJsonParseError parseError;
            // The brackets make any JSON value a valid document, since a document's top level is
            // classically an object or array. For --raw 5 the text parsed is [5], and first()
            // takes the 5 back out.
            const QJsonDocument raw
                = QJsonDocument::fromJson(u"["_s.append(o.parser.value(o.raw)).append(u']').toUtf8(),
                                          &parseError);
            if (parseError.error != QJsonParseError::NoError)
                return usage(u"--raw geçerli bir JSON değeri olmalı."_s);
            present.insert(u"raw"_s, raw.array().first());
        } else if (o.parser.isSet(o.user)) {
            present.insert(u"user"_s, o.parser.value(o.user));
        } else {
            return usage(u"--user ya da --raw gerekli."_s);
        }
        // Each key is both the name in the JSON object and the option name shown in the error
        // message, so the two must stay equal here.
        for (const auto &[option, key] :
             {std::pair{&o.inout, u"inout"_s}, std::pair{&o.mode, u"mode"_s},
              std::pair{&o.work, u"work"_s}, std::pair{&o.terminal, u"terminal"_s},
              std::pair{&o.count, u"count"_s}}) {
            int value = 0;
            // INT_MIN as minimum lets every int through, negatives included; only text that is not
            // an int is refused.
            if (!intOption(o, *option, value, INT_MIN))
                return usage(u"--%1 tam sayı olmalı."_s.arg(key));
            // intOption also succeeds for an absent option, with value still 0. Without this test,
            // leaving out --inout would be sent as --inout 0.
            if (o.parser.isSet(*option))
                present.insert(key, value);
        }
        if (o.parser.isSet(o.at))
            present.insert(u"at"_s, o.parser.value(o.at));
        done = control.present(present);
    } else if (command == u"enrol"_s) {
        if (!o.parser.isSet(o.user))
            return usage(u"--user gerekli."_s);
        // The user number stays text, so leading zeros survive: 007 is sent as "007".
        QJsonObject enrol{{u"user"_s, o.parser.value(o.user)}};
        for (const auto &[option, key] :
             {std::pair{&o.name, u"name"_s}, std::pair{&o.password, u"password"_s},
              std::pair{&o.card, u"card"_s}}) {
            // Omitted options leave their key out of the request instead of sending an empty text.
            if (o.parser.isSet(*option))
                enrol.insert(key, o.parser.value(*option));
        }
        for (const auto &[option, key] :
             {std::pair{&o.privilege, u"privilege"_s}, std::pair{&o.finger, u"finger"_s}}) {
            int value = 0;
            if (!intOption(o, *option, value, 0))
                return usage(u"--%1 sıfır ya da pozitif tam sayı olmalı."_s.arg(key));
            if (o.parser.isSet(*option))
                enrol.insert(key, value);
        }
        if (o.parser.isSet(o.enabled)) {
            const QString value = o.parser.value(o.enabled);
            // Exact match only: Yes or 1 is refused. The accepted words travel as a JSON boolean.
            if (value != u"yes"_s && value != u"no"_s)
                return usage(u"--enabled yes ya da no olmalı."_s);
            enrol.insert(u"enabled"_s, value == u"yes"_s);
        }
        done = control.enrol(enrol);
    } else if (command == u"signals"_s || command == u"users"_s) {
        const auto lines = command == u"signals"_s ? control.signalLines() : control.userLines();
        // An empty list is a success that prints nothing; only a missing list is a failure and
        // leads to the error text below.
        if (lines) {
            for (const QString &line : *lines)
                out() << line << '\n';
        }
        done = lines.has_value();
    } else {
        // Reached for faults alone, because main admits just the five commands. A command added
        // there without its own branch here would end up being sent as faults.
        QJsonObject faults;
        // Here the JSON keys differ from the option names, such as noticePadBytes for
        // --notice-pad, so the error message names no option. The 0|1 switches are sent as
        // numbers, and only faults given on the command line are included.
        for (const auto &[option, key] :
             {std::pair{&o.delay, u"delayMs"_s}, std::pair{&o.dropAfter, u"dropAfter"_s},
              std::pair{&o.refuse, u"refuseMs"_s}, std::pair{&o.keepLog, u"keepLog"_s},
              std::pair{&o.pageRows, u"pageRows"_s}, std::pair{&o.padBytes, u"padBytes"_s},
              std::pair{&o.emptyPages, u"emptyPages"_s}, std::pair{&o.endlessLog, u"endlessLog"_s},
              std::pair{&o.wrongIds, u"wrongIds"_s}, std::pair{&o.restart, u"restart"_s},
              std::pair{&o.noSerials, u"noSerials"_s}, std::pair{&o.noNotices, u"noNotices"_s},
              std::pair{&o.noticeFlood, u"noticeFlood"_s},
              std::pair{&o.noticePad, u"noticePadBytes"_s}}) {
            int value = 0;
            if (!intOption(o, *option, value, 0))
                return usage(u"Hata anahtarları sıfır ya da pozitif tam sayı olmalı."_s);
            if (o.parser.isSet(*option))
                faults.insert(key, value);
        }
        // The clock offset alone may be negative: a terminal's clock can run behind.
        if (o.parser.isSet(o.clockOffset)) {
            bool ok = false;
            // Read as 64 bits and without a lower limit, unlike the options above:
            // --clock-offset=-90 is sent as -90 seconds.
            const qint64 offset = o.parser.value(o.clockOffset).toLongLong(&ok);
            if (!ok)
                return usage(u"--clock-offset tam sayı (saniye) olmalı."_s);
            faults.insert(u"clockOffsetSecs"_s, offset);
        }
        done = control.setFaults(faults);
    }
    out().flush();
    if (!done) {
        err() << control.errorText() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Looked up in argv directly because the type of application object must be known before the
    // parser can run. gui has to be the first argument to get a window.
    const bool withWindow = argc > 1 && qstrcmp(argv[1], "gui") == 0;
    // Only a window needs QApplication, which requires a display platform. The other commands get
    // QCoreApplication and so run on a machine without one.
    std::unique_ptr<QCoreApplication> app = withWindow
                                                ? std::make_unique<QApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    Options o;
    // parse() reports failure to the caller, where process() would print its own message and exit,
    // bypassing the usage text and exit code 2.
    if (!o.parser.parse(QCoreApplication::arguments()))
        return usage(o.parser.errorText());
    const QStringList positional = o.parser.positionalArguments();
    // Refuses both no command and a stray extra word, such as serve gui.
    if (positional.size() != 1)
        return usage();
    const QString command = positional.first();
    if (command == u"serve"_s || command == u"gui"_s)
        return serve(o, withWindow);
    if (command == u"present"_s || command == u"enrol"_s || command == u"signals"_s
        || command == u"users"_s || command == u"faults"_s)
        return control(o, command);
    return usage(u"Bilinmeyen komut: %1"_s.arg(command));
}
