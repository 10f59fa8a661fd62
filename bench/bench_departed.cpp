// "Ayrılanları Anonimleştir" and "Kişisel Veri Raporu" on a large database: the time of the
// whole command (the backup copy included) for every fourth person of the register having left
// long ago, and the time to read one person's report.
//
//   bench_departed [--persons N] [--passages N] [--audit N]

#include "DataModule.h"
#include "DepartedAnonymisation.h"
#include "FixedClock.h"
#include "PersonDataReport.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);
}

// Fills a fresh test database, times one person's report, then the anonymising command with its
// questions answered by script.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{u"persons"_s, u"Persons in the register."_s, u"N"_s, u"20000"_s},
         {u"passages"_s, u"Passages in the log."_s, u"N"_s, u"1000000"_s},
         {u"audit"_s, u"Deleted passages kept in the audit trail."_s, u"N"_s, u"20000"_s}});
    parser.process(app);
    // toInt gives 0 for text that is not a number. The passages and audit rows below take MOD(:I,
    // persons), so they need at least one person.
    const int persons = parser.value(u"persons"_s).toInt();
    const int passages = parser.value(u"passages"_s).toInt();
    const int audit = parser.value(u"audit"_s).toInt();

    // The path goes into TEL3 of the KOOPERATIF row below. The folder and its contents are deleted
    // when main returns.
    QTemporaryDir backups(QDir::tempPath() + u"/bd-XXXXXX"_s);
    TestDatabase db;
    if (!db.isValid()) {
        out << db.errorText() << Qt::endl;
        return 1;
    }
    QSqlQuery fill(db.db());
    // The && chain stops at the first statement that fails. Audit rows number their passages from
    // 5,000,001, clear of the log's own SIRAKOD values while --passages stays at or below
    // 5,000,000.
    const bool filled
        = fill.exec(
              u"INSERT INTO KOOPERATIF (BLGLKODU, TEL3) VALUES (1, '%1')"_s.arg(backups.path()))
          && fill.exec(
              u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
              "INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, CEPTEL, BITTAR) VALUES (:I, :I,"
              " :I, 'Ad', 'Soyad', '0555', IIF(MOD(:I, 4) = 0, DATE '2020-01-01', NULL)); "
              "INSERT INTO HAKEDIS (KARTID, MIKTAR) VALUES (:I, 3); "
              "INSERT INTO PARAYUKLEME (KARTID, ADSOYAD, FIYATI) VALUES (:I, 'Ad Soyad', 5);"
              " END END"_s.arg(persons))
          && fill.exec(
              u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
              "INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, ILGILIKISIAD, TEL) VALUES (:I,"
              " DATE '2019-06-01' + MOD(:I, 200), MOD(:I, %2) + 1, 'Ad Soyad', '0555'); END END"_s
                  .arg(passages)
                  .arg(persons))
          && fill.exec(
              u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
              "INSERT INTO DEGISIKLIKKAYDI (KAYITNO, ZAMAN, EYLEM, KONU, ONCEKI) VALUES (:I,"
              " TIMESTAMP '2020-01-01 10:00:00', 'Satır Sil', 'SIRAKOD = ' || (:I + 5000000),"
              " '[{\"ILGILIKISIAD\":\"Ad Soyad\",\"ILGILIKISIKOD\":\"' || (MOD(:I, %2) + 1) ||"
              " '\",\"SIRAKOD\":' || (:I + 5000000) || ',\"TEL\":\"0555\"}]'); END END"_s.arg(audit)
                  .arg(persons));
    if (!filled) {
        out << u"filling failed"_s << Qt::endl;
        return 1;
    }

    // One person's report, before anything changes.
    QElapsedTimer timer;
    timer.start();
    QString error;
    // Person 8 is one of the departed, as 8 divides by 4. A failed report prints as -1 lines.
    const auto rows = PersonDataReport::rows(db.db(), 8, &error);
    out << u"person report of 1 of %1 persons, %2 passages, %3 audit rows: %4 lines in %5 ms"_s
               .arg(persons)
               .arg(passages)
               .arg(audit)
               .arg(rows ? rows->size() : -1)
               .arg(timer.elapsed())
        << Qt::endl;

    // With the clock fixed in December 2026, a leaving date of 1 January 2020 is years older than
    // six months, whatever day the bench runs.
    db.settings().setValue(u"AnonymizeDepartedMonths"_s, 6);
    DataModule dm(db.settings());
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    dm.session().activeInstitutionCode = u"1"_s;
    ScriptedDialogs dialogs;
    // The answers are queued before the timer restarts, so the time holds no waiting for a person.
    dialogs.answerInput(u"35723572"_s);
    dialogs.answerYesNo(true);
    const FixedClock clock(QDateTime(QDate(2026, 12, 21), QTime(6, 30)));
    // Restarted after the database is open, so that opening it is not counted.
    timer.restart();
    const int anonymised = DepartedAnonymisation(dm, dialogs, clock).run();
    out << u"anonymising %1 of %2 persons (backup included): %3 ms"_s.arg(anonymised)
               .arg(persons)
               .arg(timer.elapsed())
        << Qt::endl;
    // A run that anonymised nobody has measured nothing useful, so it ends as a failure.
    return anonymised > 0 ? 0 : 1;
}
