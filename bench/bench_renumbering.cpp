// "İndex Düzelt" on a large register: the time to renumber every person and carry the numbers
// into the allowances, credits, money loads and passages, in one unit of work.
//
//   bench_renumbering [--persons N] [--passages N]

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "PersonRenumbering.h"
#include "ScriptedDialogs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);
}

// Creates a temporary database, fills it, then times one renumbering of the whole register. The
// exit code is 1 if the database does not open or the renumbering reports failure.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{u"persons"_s, u"Persons in the register."_s, u"N"_s, u"20000"_s},
                       {u"passages"_s, u"Passages in the log."_s, u"N"_s, u"1000000"_s}});
    parser.process(app);
    const int persons = parser.value(u"persons"_s).toInt();
    const int passages = parser.value(u"passages"_s).toInt();

    QTemporaryDir dir;
    QSqlDatabase db = createBenchDatabase(dir.filePath(u"DERNAMO.GDB"_s), out);
    if (!db.isOpen())
        return 1;
    QSqlQuery fill(db);
    fill.exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
              "INSERT INTO KART (SIRA, ADI) VALUES (:I, 'Kişi'); "
              "INSERT INTO HAKEDIS (KARTID, MIKTAR) VALUES (:I, 3); "
              "INSERT INTO KONTORHAKKI (KARTID, KONTOR) VALUES (:I, 1); "
              "INSERT INTO PARAYUKLEME (KARTID, FIYATI) VALUES (:I, 5); END END"_s.arg(persons));
    // MOD spreads the passages evenly over persons 1 to N: with 20000 persons, passage 1 belongs
    // to person 2 and passage 20000 to person 1. It needs at least one person as divisor.
    fill.exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
              "INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD) VALUES (:I, MOD(:I, %2) + 1); END END"_s
                  .arg(passages)
                  .arg(persons));

    QTemporaryDir settingsDir;
    AppSettings settings(settingsDir.filePath(u"velindo.ini"_s));
    ScriptedDialogs dialogs;
    QElapsedTimer timer;
    // Started after the fill, so only the renumbering is measured.
    timer.start();
    QString error;
    const bool done = PersonRenumbering(db, settings, dialogs).apply(&error);
    const qint64 ms = timer.elapsed();
    if (!done)
        out << error << Qt::endl;
    out << u"renumbering %1 persons with %2 passages: %3 ms"_s.arg(persons).arg(passages).arg(ms)
        << Qt::endl;
    return done ? 0 : 1;
}
