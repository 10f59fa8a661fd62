// "Cihazdan Verileri Al" on the main window with its real parts, for each terminal family,
// against emulated terminals on loopback.
#include "DataModule.h"
#include "EmulatorHost.h"
#include "FixedClock.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PassageTableModel.h"
#include "PassageWorkWait.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// One test body run over a table of terminal kinds. Everything it needs is local to the body, so
// each row starts with its own database, emulator and window.
class TestOfflineDownload : public QObject
{
    Q_OBJECT
private slots:
    void buttonRunsTheFamilysCycle_data();
    void buttonRunsTheFamilysCycle();
};

// The password and the PORTNO text vary with the expected family: the card reader row differs from
// the ZKTeco row only in PORTNO, yet expects family 4 instead of 1.
void TestOfflineDownload::buttonRunsTheFamilysCycle_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("emulated");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("portNo");
    // The family is held as a plain number, so the test casts the session's value to int before
    // comparing.
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("rows");
    const QString finger = u"Parmak İzi Okuyucu"_s;
    const QString card = u"Kart Okuyucu"_s;
    // clang-format off
    QTest::newRow("online: nothing")    << u"Online"_s << u"zk"_s       << u"ZKSOFTWARE"_s << finger << 1 << 0;
    QTest::newRow("offline ZKTeco")     << u"Ofline"_s << u"zk"_s       << u"ZKSOFTWARE"_s << finger << 1 << 1;
    QTest::newRow("offline SmackBio")   << u"Ofline"_s << u"smackbio"_s << u"SMACKBIO"_s   << finger << 2 << 1;
    QTest::newRow("offline card reader") << u"Ofline"_s << u"zk"_s      << u"ZKSOFTWARE"_s << card   << 4 << 1;
    // clang-format on
}

void TestOfflineDownload::buttonRunsTheFamilysCycle()
{
    QFETCH(QString, mode);
    QFETCH(QString, emulated);
    QFETCH(QString, password);
    QFETCH(QString, portNo);
    // Declared before the emulator, which keeps its state file here, so the folder is removed only
    // after the emulator is gone.
    QTemporaryDir dir;
    TestDatabase db;
    QVERIFY(db.isValid());
    EmulatorHost emulator;
    // Port 0 asks the system for a free port; port() gives the real one for the BAGLANTI row
    // below.
    QVERIFY(emulator.start({{emulated, emulated, QHostAddress::LocalHost, 0}},
                           dir.filePath(u"state.json"_s)));
    // A chosen day and hour, so that no run straddles midnight.
    const FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    const QDate today = clock.today();
    QVERIFY(db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', ?)"_s,
                    {mode}));
    QVERIFY(db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (1, 25, 'Ayşe',"
                    " 'Yılmaz')"_s));
    QVERIFY(db.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1,"
                    " TUTAR2, TUTAR3) VALUES (1, 'Gün', '00:00', '23:59:59', 1, 1, 1, 1)"_s));
    QVERIFY(db.exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR,"
                    " BASSAAT, BITSAAT) VALUES (1, 1, ?, ?, 'Gün', 2, '00:00', '23:59:59')"_s,
                    {today.addDays(-1), today.addDays(1)}));
    // Written after the emulator has started, because its port is needed, and before the window
    // starts and looks for its terminals.
    QVERIFY(db.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                    " DURUMU, BAUDRATE) VALUES (1, 'Turnike 1', '127.0.0.1', ?, ?, ?, 'Giriş',"
                    " 115200)"_s,
                    {QString::number(emulator.port()), portNo, password}));
    DataModule dm(db.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    ScriptedDialogs dialogs;
    auto window = MainWindowWiring::create(
        dm, dialogs,
        [&dm](QWidget *) {
            dm.session().loginAccepted = true;
            dm.session().activeInstitutionCode = u"1"_s;
        },
        &clock);
    QVERIFY(window->start());
    // Checked before the download, so that a wrong family is reported as such and not as a missing
    // passage.
    QTEST(int(dm.session().terminalFamily), "family");

    PresentRequest r;
    r.user = u"25"_s;
    r.setTime(clock.now());
    // The record must be on the terminal before the button is pressed. Index 0 is the single
    // terminal started above.
    QVERIFY(emulator.present(0, r));
    auto *download = window->findChild<QPushButton *>(u"downloadButton"_s);
    // Online, the button runs nothing, so there is no end to wait for.
    if (mode == u"Ofline"_s)
        QVERIFY(PassageWorkWait::after(*window, [download] { download->click(); }));
    else
        download->click();
    // One presentation gives one row offline, whatever the family, and none online.
    QTEST(window->passageModel()->rowCount(), "rows");
    // A message box would count as a failure even with the right rows; its text is printed then.
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

QTEST_MAIN(TestOfflineDownload)
#include "tst_offlinedownload.moc"
