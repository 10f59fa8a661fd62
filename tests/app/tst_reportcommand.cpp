#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The same day as the 05.03.2026 in the arguments below; the two have to change together.
const QDate day(2026, 3, 5);

// Two allowed entries of two companies and a refusal on one day, and the persons' cards.
bool fill(TestDatabase &db)
{
    // Each list lacks the date, which the loop puts in second place. The values then match the
    // eight question marks in order, from SIRAKOD and TARIH to SIRKETI.
    const QList<QVariantList> passages = {
        {1, u"Giriş İzni Verildi Teşekkürler"_s, u"7"_s, u"Ayşe Kaya"_s, u"107"_s, u"08:00:00"_s,
         u"Anadolu"_s},
        {2, u"Giriş İzni Verildi Teşekkürler"_s, u"8"_s, u"Bora Demir"_s, u"108"_s, u"07:00:00"_s,
         u"Başak"_s},
        {3, u"Giriş Reddedildi"_s, u"7"_s, u"Ayşe Kaya"_s, u"107"_s, u"09:00:00"_s, u"Anadolu"_s},
    };
    for (QVariantList p : passages) {
        p.insert(1, day);
        if (!db.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD, "
                     "ILGILIKISIAD, PARMAKIZINO, GELISSAAT, SIRKETI, FIYAT) "
                     "VALUES (?, ?, 'Giriş', ?, ?, ?, ?, ?, ?, 2)"_s,
                     p))
            return false;
    }
    // Only person 7 gets a KART row; person 8 has a passage alone and is still expected in the
    // company list.
    return db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, SIRKETI) "
                   "VALUES (7, 107, 'Ayşe', 'Kaya', 'Anadolu')"_s)
           && db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'VELİNDO')"_s);
}

struct Program
{
    int exitCode = -1;
    QString err;

    Program(TestDatabase &db, const QStringList &arguments)
    {
        // Beside this process, which keeps the file open.
        QProcess process;
        // As from cron or a service: no session around it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"XDG_RUNTIME_DIR"_s);
        environment.remove(u"DISPLAY"_s);
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                      QStringList{u"--settings"_s, db.settingsFile()} + arguments);
        if (!process.waitForFinished(60000))
            process.kill();
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        err = QString::fromUtf8(process.readAllStandardError());
    }
};

// A file that cannot be opened gives an empty list, which fails the caller's comparison without a
// check of its own.
QStringList csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u"\n"_s, Qt::SkipEmptyParts);
}

} // namespace

class TestReportCommand : public QObject
{
    Q_OBJECT
private slots:
    void writesTheCompanyListAsCsv();
    void exitCodes_data();
    void exitCodes();
};

void TestReportCommand::writesTheCompanyListAsCsv()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    const QString csv = db.folder() + u"/sirket.csv"_s;
    const Program run(db, {u"--report"_s, u"2"_s, u"--output"_s, csv, u"--from"_s, u"05.03.2026"_s,
                           u"--to"_s, u"05.03.2026"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QStringList lines = csvLines(csv);
    for (QString &line : lines)
        line = line.trimmed();
    // Grouping by company outranks the time: Anadolu at 08:00 stands before Başak at 07:00.
    // Refusal 3 is absent from the list, yet HARCANAN is expected to be 4.0 below, which is what
    // person 7's two rows cost together, 2 + 2, the refusal among them.
    QCOMPARE(lines,
             (QStringList{
                 u"Anadolu"_s,
                 u"1;05.03.2026;Ayşe Kaya;;Giriş;08:00:00;;;Giriş İzni Verildi Teşekkürler"_s,
                 u"Başak"_s,
                 u"2;05.03.2026;Bora Demir;;Giriş;07:00:00;;;Giriş İzni Verildi Teşekkürler"_s,
             }));
    // The balance refresh was committed by the command.
    QCOMPARE(db.scalar(u"SELECT HARCANAN FROM ISLEM WHERE SIRAKOD = 1"_s).toDouble(), 4.0);
}

void TestReportCommand::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList range{u"--from"_s, u"05.03.2026"_s, u"--to"_s, u"05.03.2026"_s};
    QTest::newRow("daily list") << QStringList{u"--report"_s, u"10"_s, u"--date"_s, u"05.03.2026"_s}
                                << 0 << QString();
    QTest::newRow("no rows") << QStringList{u"--report"_s,   u"0"_s,    u"--from"_s,
                                            u"01.01.2020"_s, u"--to"_s, u"01.01.2020"_s}
                             << 2 << u"Raporda gösterilecek kayıt yok; dosya yazılmadı."_s;
    QTest::newRow("unknown kind") << QStringList{u"--report"_s, u"7"_s} + range << 1
                                  << u"Böyle bir geçiş raporu yok: \"7\" (0-5 ya da 10)."_s;
    QTest::newRow("not a date") << QStringList{u"--report"_s, u"0"_s, u"--from"_s, u"31.02.2026"_s}
                                << 1 << u"Tarih gg.aa.yyyy biçiminde olmalıdır: \"31.02.2026\"."_s;
    QTest::newRow("not a time") << QStringList{u"--report"_s, u"0"_s, u"--time-to"_s, u"25:00"_s}
                                       + range
                                << 1 << u"Saat ss:dd biçiminde olmalıdır: \"25:00\"."_s;
    QTest::newRow("order out of range")
        << QStringList{u"--report"_s, u"0"_s, u"--order"_s, u"8"_s} + range << 1
        << u"Sıralama Şekli 1 ile 7 arasında bir sayı olmalıdır: \"8\"."_s;
    QTest::newRow("personnel list") << QStringList{u"--list"_s, u"3"_s} << 0 << QString();
    QTest::newRow("personnel list, nobody")
        << QStringList{u"--list"_s, u"1"_s, u"--first-name"_s, u"Ze%"_s} << 2
        << u"Raporda gösterilecek kayıt yok; dosya yazılmadı."_s;
    QTest::newRow("unknown list") << QStringList{u"--list"_s, u"7"_s} << 1
                                  << u"Böyle bir personel listesi yok: \"7\" (1-6)."_s;
    QTest::newRow("card number not a number")
        << QStringList{u"--list"_s, u"1"_s, u"--number-from"_s, u"1"_s, u"--number-to"_s, u"on"_s}
        << 1 << u"\"Parmak Kart No\" bir sayı olmalıdır: \"on\"."_s;
    QTest::newRow("person report") << QStringList{u"--person-report"_s, u"7"_s} << 0 << QString();
    QTest::newRow("person report, nobody") << QStringList{u"--person-report"_s, u"9"_s} << 2
                                           << u"9 sıra numaralı personel yok; dosya yazılmadı."_s;
    QTest::newRow("person report, not a number")
        << QStringList{u"--person-report"_s, u"7a"_s} << 1
        << u"Personel sıra numarası pozitif bir tam sayı olmalıdır: \"7a\"."_s;
    QTest::newRow("unknown institution")
        << QStringList{u"--report"_s, u"0"_s, u"--institution"_s, u"5"_s} + range << 1
        << u"5 kodlu kurum bulunamadı."_s;
}

void TestReportCommand::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    const QString pdf = db.folder() + u"/rapor.pdf"_s;
    const Program run(db, arguments + QStringList{u"--output"_s, pdf});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
    // Its own lines only: none of Qt's notes about the session it runs in.
    QCOMPARE(run.err.trimmed(), message);
    if (exitCode == 1) // bad input changes nothing
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ISLEM WHERE HARCANAN IS NOT NULL"_s).toInt(), 0);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
