// The manual passage screen on a passage log of a hundred thousand rows: opening (every row of
// the list read) and one "Kaydet" of a new entry (judged, written, the list read again).
//
//   bench_manualpassage [--passages N]
//
// The database is made in a temporary folder under /tmp.

#include "BenchDatabase.h"
#include "BenchDialogs.h"
#include "Clock.h"
#include "ManualPassage.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Fills one person, one meal, one entitlement and the passage log, then drives a ManualPassage
// screen as an operator would: open, add a record, choose the person, leave the type field, save.
// Only the opening and the save are timed. BenchDialogs stands in for the message boxes and keeps
// the last text, which is printed with the result.
QTextStream out(stdout);

// All rows go into one UnitOfWork and are committed once. `ok` carries the first failure through
// the && chain and the loop, so nothing more is tried after it.
bool fill(QSqlDatabase &db, int passages)
{
    UnitOfWork uow(db);
    bool ok = uow.exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI) VALUES"
                       " (1, '1', 25, 'Ayşe', 'Yılmaz')"_s)
              && uow.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1,"
                          " TUTAR2) VALUES (1, 'Sabah', '00:00', '23:59:59', 1, 2, 3)"_s)
              && uow.exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, BASSAAT,"
                          " BITSAAT) VALUES (1, '2024-01-01', '2024-12-31', 'Sabah', 5, '00:00',"
                          " '23:59:59')"_s);
    // Prepared once and run for each row, with SIRAKOD, TARIH and GIDISTARIHI as positions 0, 1
    // and 2.
    QSqlQuery insert = uow.prepare(
        u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD, KONU, ACIKLAMA,"
        " ILGILIKISIAD, BANKAAD, OGUNADI, GIDISTARIHI, GELISSAAT) VALUES (?, ?, 'Giriş',"
        " 'Tuvalet Giriş', '1', CAST('Geçiş Hakkı Var' AS VARCHAR(100)),"
        " 'Giriş İzni Verildi Teşekkürler', 'Ayşe Yılmaz', 'Sabah', 'Sabah', ?, '09:00')"_s);
    for (int i = 1; ok && i <= passages; ++i) {
        // Spreads the rows over 300 days, from 1 January to 26 October 2024. Row 152 falls on 1
        // June, the day FixedClock gives, and 100,000 rows put 333 on that day.
        const QDate day = QDate(2024, 1, 1).addDays(i % 300);
        insert.bindValue(0, i);
        insert.bindValue(1, day);
        insert.bindValue(2, day);
        ok = uow.exec(insert);
    }
    if (!ok || !uow.commit()) {
        out << "fill failed: " << uow.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// A fixed moment inside the dates and hours of the HAKEDIS and OGUNTANIM rows of fill(), so the
// entry is judged alike whatever day the bench is run.
class FixedClock : public Clock
{
public:
    QDate today() const override { return {2024, 6, 1}; }
    QDateTime now() const override { return {today(), QTime(10, 0)}; }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption passagesOption(u"passages"_s, u"rows in the passage log"_s, u"N"_s,
                                            u"100000"_s);
    parser.addOptions({passagesOption});
    parser.addHelpOption();
    parser.process(app);
    const int passages = std::max(1, parser.value(passagesOption).toInt());

    QTemporaryDir folder(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    QSqlDatabase db = createBenchDatabase(folder.filePath(u"DERNAMO.GDB"_s), out);
    if (!db.isOpen() || !fill(db, passages))
        return 1;
    out << Qt::fixed << qSetRealNumberPrecision(1);

    BenchDialogs dialogs;
    FixedClock clock;
    ManualPassage screen(db, dialogs, clock, QString());
    QElapsedTimer t;
    t.start();
    if (!screen.open())
        return 1;
    out << "Passages: " << passages << "; open " << t.nsecsElapsed() / 1e6 << " ms" << Qt::endl;
    // The new record and its person, the 1 that fill() inserted, are set before the timer
    // restarts, so the second figure holds the save alone.
    if (!screen.records().addNew() || !screen.choosePerson(1))
        return 1;
    screen.leaveType();
    t.start();
    const bool saved = screen.save();
    out << "Kaydet of a new entry: " << t.nsecsElapsed() / 1e6 << " ms ("
        << (saved ? dialogs.last : u"failed: "_s + dialogs.last) << ")" << Qt::endl;
    return saved ? 0 : 1;
}
