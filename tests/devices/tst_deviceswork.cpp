// The work of the guarded terminal screens against emulated terminals over loopback.
#include "DevicesFixture.h"
#include "NameSync.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "TerminalMaintenance.h"
#include "TerminalTransfer.h"
#include "UserImport.h"

#include <QSqlQuery>

namespace {
// The password has to match exactly; wrongPasswordEndsProgram() tries near misses such as an added
// blank.
const auto kPassword = u"35723572"_s;

// The screen's own controls, as each screen holds them.
struct Controls
{
    // Two of each family, because a transfer talks to a source and a destination. The other work
    // uses only the first of a pair.
    NetworkZkTerminal zk, zk2;
    NetworkSmackBioTerminal smackBio, smackBio2;
    // The braces fill the members by position, so the order has to be source then destination,
    // ZKTeco before SmackBio.
    TerminalTransfer::Controls transfer() { return {zk, zk2, smackBio, smackBio2}; }
};

// The data columns hold these values as int, and the tests turn them back with Work(work) before
// calling runWork().
enum class Work { Sync, Import, Transfer, Delete, Admins, Wipe };

// Runs one screen's work on the fixture's rows: the first row is the terminal (the transfer's
// source), the second the transfer's destination.
void runWork(DevicesFixture &f, Controls &c, Work work, const QString &password,
             const QString &person = QString())
{
    // Without rows the pointer is null, which stands for an empty terminal box; noTerminalChosen()
    // relies on it.
    const RegistryRow *first = f.rows.isEmpty() ? nullptr : &f.rows[0];
    const RegistryRow *second = f.rows.size() > 1 ? &f.rows[1] : nullptr;
    switch (work) {
    case Work::Sync:
        NameSync::run(f.work, password, first, c.zk, c.smackBio);
        break;
    case Work::Import:
        // The import takes only a ZKTeco control, and the institution 1 given here is the value
        // that userImport() later expects in KOOPID.
        UserImport::run(f.work, password, first, c.zk, u"1"_s);
        break;
    case Work::Transfer:
        // Only this work uses the second row. An empty person means the whole terminal.
        TerminalTransfer::run(f.work, password, first, second, person, c.transfer());
        break;
    case Work::Delete:
        TerminalMaintenance::deleteUser(f.work, password, first, person, c.zk, c.smackBio);
        break;
    case Work::Admins:
        TerminalMaintenance::removeAdministrators(f.work, password, first, c.zk, c.smackBio);
        break;
    case Work::Wipe:
        TerminalMaintenance::wipe(f.work, password, first, c.zk, c.smackBio);
        break;
    }
}
} // namespace

// Runs the work without its windows: a test starts terminals, enrols users, calls runWork(), then
// compares the dialogs, the status texts and what the terminals hold afterwards. Each data row
// gets a new DevicesFixture, so nothing carries over from one row to the next.
class TestDevicesWork : public QObject
{
    Q_OBJECT
private slots:
    void nameSync_data();
    void nameSync();
    void userImport();
    void transfer_data();
    void transfer();
    void deleteUser_data();
    void deleteUser();
    void removeAdministrators_data();
    void removeAdministrators();
    void wipe_data();
    void wipe();
    void switchedOffTerminal_data();
    void switchedOffTerminal();
    void nothingAfterConfirmation_data();
    void nothingAfterConfirmation();
    void wrongPasswordEndsProgram_data();
    void wrongPasswordEndsProgram();
    void noTerminalChosen_data();
    void noTerminalChosen();
};

// The expected users are the emulator's own description lines, one for each user, so a changed
// privilege, card or template shows up as well as a changed name.
void TestDevicesWork::nameSync_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("users");
    const QString connecting = u"Cihaza Bağlanıyor"_s, connected = u"Cihaza Bağlandı"_s,
                  done = u"Bilgisayardaki Ad ve Soyad Bilgileri Cihaza Aktarıldı"_s;
    // ZKTeco users lose their administrator rights and are enabled; SmackBio users are renamed
    // only. A number without a person gets one blank.
    QTest::newRow("ZKSOFTWARE")
        << u"ZKSOFTWARE"_s
        << QStringList{connecting, connected, u"Bilgisayardaki ve Cihazdaki Veriler Eşitleniyor"_s,
                       done}
        << QStringList{u"7 \"Ayşe Yılmaz\" card=- privilege=0 enabled=yes password=12 fingers=0"_s,
                       u"8 \" \" card=- privilege=0 enabled=yes password=- fingers=0"_s};
    // User 7 was enrolled with finger 0 and a password and is listed with items 0 and 10; in the
    // transfer rows a user with nothing but a card has item 11. So 10 stands for the password and
    // 11 for the card, and the rest are fingers.
    const QStringList smackBioUsers{u"7 \"Ayşe Yılmaz\" card=- privilege=3 enabled=no items=0,10"_s,
                                    u"8 \" \" card=- privilege=0 enabled=yes items=0"_s};
    QTest::newRow("SMACKBIO") << u"SMACKBIO"_s << QStringList{connecting, connected, done}
                              << smackBioUsers;
    QTest::newRow("SMACKBIO2") << u"SMACKBIO2"_s << QStringList{connecting, connected, done}
                               << smackBioUsers;
}

void TestDevicesWork::nameSync()
{
    QFETCH(QString, code);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({code}));
    // Only number 7 has a person. For 8 both names are missing, which leaves just the blank
    // between them.
    f.addPerson(1, 7, u"Ayşe"_s, u"Yılmaz"_s);
    // Privilege 3 and the disabled state are set so that both effects can be seen: ZKTeco must
    // reset them, SmackBio must keep them.
    f.enrol(0, u"7"_s, u"eski ad"_s, 3, 0, QString(), u"12"_s, false);
    f.enrol(0, u"8"_s, u"başka"_s, 0, 0);
    Controls c;
    runWork(f, c, Work::Sync, kPassword);
    QCOMPARE(f.dialogs.texts(),
             QStringList{u"Bilg Bilgilerini Cihazla Eşitleme İşlemi Onaylandı.Tebrikler ..!"_s});
    QTEST(f.statuses, "statuses");
    QTEST(f.emulator.userLines(0), "users");
}

void TestDevicesWork::userImport()
{
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({u"MAGICPASS"_s}));
    // Takes SIRA 4, so the imported people are expected to go on from 5.
    f.addPerson(4, 9, u"Kayıtlı"_s, u"Kişi"_s);
    // The name is split at its first blank: Ali becomes ADI and the rest, with its two blanks,
    // SOYADI. A single word such as Veli leaves SOYADI empty.
    f.enrol(0, u"7"_s, u"Ali Can  Demir"_s);
    f.enrol(0, u"8"_s, u"Veli"_s);
    // This surname is too long as well, yet the user is missing from the refusal message: being
    // known already is what counts for it.
    f.enrol(0, u"9"_s, u"Başka "_s + QString(41, u'ş')); // known to the register: no second row
    f.enrol(0, u"A-1"_s, u"Harfli No"_s);                // no whole number: cannot be a KARTNO
    f.enrol(0, u"10"_s, u"Ad "_s + QString(41, u'ğ'));   // longer than the SOYADI column
    // The second run meets its own results from the first. It has to report the same texts and add
    // nobody, since 7 and 8 are known by then.
    for (int run = 0; run < 2; ++run) {
        Controls c;
        f.statuses.clear();
        f.dialogs.clear();
        runWork(f, c, Work::Import, kPassword);
        QCOMPARE(f.statuses, (QStringList{u"Cihaza Bağlanıyor"_s, u"Cihaza Bağlandı"_s,
                                          u"Cihazdaki Bilgileri Programa Aktarma Aktarılıyor"_s,
                                          u"Cihazdaki Bilgileri Programa Aktarıldı"_s}));
        // The confirmation comes first, then one message that covers all refused users.
        QCOMPARE(f.dialogs.texts().size(), 2);
        const QString refused = f.dialogs.texts().last();
        QVERIFY2(refused.startsWith(u"2 kullanıcı programa aktarılmadı: A-1 (numara tam sayı "
                                    u"değil), 10 (ad ya da soyad 40 harften uzun)"_s),
                 qPrintable(refused));
        // Progress counts each user on the terminal, also the refused and the known ones: five
        // enrolled, five done.
        QCOMPARE(f.lastProgress, (std::pair<qint64, qint64>(5, 5)));
    }
    QSqlQuery q(f.t.db());
    QVERIFY(q.exec(u"SELECT SIRA, UYENO, KARTNO, ISLEM, KOOPID, ADI, SOYADI FROM KART "
                   u"ORDER BY SIRA"_s));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values.append(q.value(i).toString());
        // Null columns become empty text, so the person who was there before shows as
        // 4|4|9|||Kayıtlı|Kişi, without ISLEM and KOOPID.
        rows.append(values.join(u'|'));
    }
    // Three rows after two runs. The new people get SIRA 5 and 6, with UYENO equal to SIRA and the
    // terminal's number in KARTNO.
    QCOMPARE(rows, (QStringList{u"4|4|9|||Kayıtlı|Kişi"_s, u"5|5|7|NORMAL|1|Ali|Can  Demir"_s,
                                u"6|6|8|NORMAL|1|Veli|"_s}));
}

// The source has its own column because a transfer also changes it: the users to be copied are
// first renamed from the register there, and on ZKTeco they also lose their privilege and are
// enabled.
void TestDevicesWork::transfer_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("destination");
    const QString zk7 = u"7 \"Ayşe Yılmaz\" card=998877 privilege=0 enabled=yes password=12 "
                        "fingers=0,3"_s;
    const QString zk8 = u"8 \" \" card=5 privilege=0 enabled=yes password=34 fingers=-"_s;
    // User 7 as enrolled, for the rows in which this user is not among those transferred and must
    // stay untouched.
    const QString zk7Before = u"7 \"eski\" card=998877 privilege=3 enabled=no password=12 "
                              "fingers=0,3"_s;
    QTest::newRow("ZKTeco, whole terminal")
        << u"ZKSOFTWARE"_s << QString() << QStringList{zk7, zk8} << QStringList{zk7, zk8};
    // With 8 chosen, only that user is renamed and copied; 7 keeps its old name and privilege on
    // the source and does not reach the destination.
    QTest::newRow("ZKTeco, one person")
        << u"ZKSOFTWARE"_s << u"8"_s << QStringList{zk7Before, zk8} << QStringList{zk8};
    QTest::newRow("ZKTeco, a number nobody has")
        << u"ZKSOFTWARE"_s << u"99"_s
        << QStringList{zk7Before,
                       u"8 \"yok\" card=5 privilege=0 enabled=yes password=34 fingers=-"_s}
        << QStringList{};
    // SmackBio users are renamed but keep privilege 3, on the source and in the copy.
    const QString sb7 = u"7 \"Ayşe Yılmaz\" card=998877 privilege=3 enabled=yes items=0,3,10,11"_s;
    const QString sb8 = u"8 \" \" card=5 privilege=0 enabled=yes items=11"_s;
    QTest::newRow("SmackBio, whole terminal")
        << u"SMACKBIO"_s << QString() << QStringList{sb7, sb8} << QStringList{sb7, sb8};
    QTest::newRow("SmackBio, one person")
        << u"SMACKBIO"_s << u"7"_s
        << QStringList{sb7, u"8 \"yok\" card=5 privilege=0 enabled=yes items=11"_s}
        << QStringList{sb7};
    // Its terminals are emulated as SmackBio and would answer, so the unchanged source and the
    // empty destination show that the code alone stops the work.
    QTest::newRow("SMACKBIO2 transfers nothing")
        << u"SMACKBIO2"_s << QString()
        << QStringList{u"7 \"eski\" card=998877 privilege=3 enabled=yes items=0,3,10,11"_s,
                       u"8 \"yok\" card=5 privilege=0 enabled=yes items=11"_s}
        << QStringList{};
}

void TestDevicesWork::transfer()
{
    QFETCH(QString, code);
    QFETCH(QString, person);
    const bool zk = code == u"ZKSOFTWARE"_s;
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({code, code}));
    f.addPerson(1, 7, u"Ayşe"_s, u"Yılmaz"_s);
    // The ZKTeco user starts disabled so that the enabling can be seen; the SmackBio user starts
    // enabled because that state is kept.
    f.enrol(0, u"7"_s, u"eski"_s, 3, 0, u"998877"_s, u"12"_s, !zk);
    // A second enrolment of the same user adds finger 3. The card and password of the first stay,
    // as the expected lines show.
    f.enrol(0, u"7"_s, u"eski"_s, 3, 3, QString(), QString(), !zk);
    // A user without templates is copied all the same.
    if (zk)
        f.enrol(0, u"8"_s, u"yok"_s, 0, std::nullopt, u"5"_s, u"34"_s);
    else
        f.enrol(0, u"8"_s, u"yok"_s, 0, std::nullopt, u"5"_s);
    Controls c;
    runWork(f, c, Work::Transfer, kPassword, person);
    QCOMPARE(f.dialogs.texts(),
             QStringList{u"Cihazlara Veri Aktarma Başlatma İşleminiz Onaylandı.Tebrikler ..!"_s});
    QTEST(f.emulator.userLines(0), "source");
    QTEST(f.emulator.userLines(1), "destination");
    // Nothing was written for this code, and last() below must not be called on an empty list.
    if (code == u"SMACKBIO2"_s) {
        QVERIFY(f.statuses.isEmpty());
        return;
    }
    QCOMPARE(f.statuses.last(), u"Cihaza Veriler Aktarıldı"_s);
    QVERIFY(f.statuses.contains(u"Cihazdan Veri Alınıyor Lütfen Bekleyiniz"_s));
    if (zk && person.isEmpty()) {
        // The templates arrive as they were.
        NetworkZkTerminal check;
        // A control of the test's own reads the destination directly, at the port that start()
        // gives to ZKTeco terminals.
        QVERIFY(check.ConnectNetwork(f.rows[1].ipAdres, 4370));
        QString text;
        int length = 0;
        QVERIFY(check.ReadTemplate(1, u"7"_s, 3, text, length));
        // The template belongs to user 7, finger 3. The description lines list only finger
        // numbers, so the content has to be compared here.
        QCOMPARE(text, u"template-7-3"_s);
        // Both users count, including 8, who has no template.
        QCOMPARE(f.lastProgress, (std::pair<qint64, qint64>(2, 2)));
    }
}

// The statuses column shows how far the work came: a number that cannot be converted stops it
// after the connection and before a user is deleted.
void TestDevicesWork::deleteUser_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("conversionMessage");
    const QStringList connect{u"Cihaza Bağlanıyor"_s, u"Cihaza Bağlandı"_s};
    QTest::newRow("ZKTeco") << u"ZKSOFTWARE"_s << u"7"_s
                            << connect + QStringList{u"Cihazdaki Bilgi Silindi"_s}
                            << QStringList{u"8"_s} << false;
    // The leading blank is deliberate input: it does not stop the number from being read as 7.
    QTest::newRow("SmackBio") << u"SMACKBIO"_s << u" 7"_s
                              << connect + QStringList{u"Seçilen Öğrenci Cihazdan Silindi"_s}
                              << QStringList{u"8"_s} << false;
    // Both families treat letters and an empty box alike: two users left and a second message.
    for (const QString &code : {u"ZKSOFTWARE"_s, u"SMACKBIO"_s}) {
        QTest::addRow("%s, letters", qPrintable(code))
            << code << u"7a"_s << connect << QStringList{u"7"_s, u"8"_s} << true;
        QTest::addRow("%s, empty box", qPrintable(code))
            << code << QString() << connect << QStringList{u"7"_s, u"8"_s} << true;
    }
}

void TestDevicesWork::deleteUser()
{
    QFETCH(QString, code);
    QFETCH(QString, person);
    QFETCH(bool, conversionMessage);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({code}));
    f.enrol(0, u"7"_s, u"Ayşe"_s, 0, 1, u"11"_s);
    f.enrol(0, u"8"_s, u"Veli"_s, 0, 2);
    Controls c;
    runWork(f, c, Work::Delete, kPassword, person);
    QTEST(f.statuses, "statuses");
    QStringList left;
    // A line starts with the user's number and a blank, so the first section is the number alone.
    for (const QString &line : f.emulator.userLines(0))
        left.append(line.section(u' ', 0, 0));
    QTEST(left, "left");
    // One message is the confirmation, the other the failed conversion.
    QCOMPARE(f.dialogs.texts().size(), conversionMessage ? 2 : 1);
    if (conversionMessage) {
        QCOMPARE(f.dialogs.shown().last().icon, Dialogs::Icon::Critical);
        QVERIFY(f.dialogs.texts().last().contains(u"tam sayı değil"_s));
    }
}

// User 8 is disabled and has to stay so, unlike in the ZKTeco name sync, which enables its users.
void TestDevicesWork::removeAdministrators_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("users");
    // Users, cards and templates stay; only the privileges change.
    QTest::newRow("ZKTeco") << u"ZKSOFTWARE"_s
                            << QStringList{u"7 \"Ayşe\" card=11 privilege=0 enabled=yes "
                                           "password=12 fingers=0,1"_s,
                                           u"8 \"Veli\" card=- privilege=0 enabled=no "
                                           "password=- fingers=-"_s};
    QTest::newRow("SmackBio") << u"SMACKBIO"_s
                              << QStringList{u"7 \"Ayşe\" card=11 privilege=0 enabled=yes "
                                             "items=0,1,10,11"_s,
                                             u"8 \"Veli\" card=- privilege=0 enabled=no items=2"_s};
}

void TestDevicesWork::removeAdministrators()
{
    QFETCH(QString, code);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({code}));
    f.enrol(0, u"7"_s, u"Ayşe"_s, 3, 0, u"11"_s, u"12"_s);
    f.enrol(0, u"7"_s, u"Ayşe"_s, 3, 1);
    // The SmackBio user gets finger 2 and the ZKTeco user none, matching items=2 and fingers=- in
    // the rows. Both branches need the same type, hence the explicit optional.
    f.enrol(0, u"8"_s, u"Veli"_s, 0, code == u"SMACKBIO"_s ? std::optional<int>(2) : std::nullopt,
            QString(), QString(), false);
    Controls c;
    runWork(f, c, Work::Admins, kPassword);
    QCOMPARE(f.statuses.last(), u"Cihazdan Yönetici Kaldırıldı"_s);
    QTEST(f.emulator.userLines(0), "users");
}

// The code MAGICPASS is served as ZKTeco here. The families differ in their closing text, so each
// has its own.
void TestDevicesWork::wipe_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");
    QTest::newRow("ZKTeco") << u"MAGICPASS"_s << u"Cihazdaki Tüm Bilgi Silindi"_s;
    QTest::newRow("SmackBio") << u"SMACKBIO"_s << u"Seçilen Cihazdan Tüm Bilgi Silindi"_s;
}

void TestDevicesWork::wipe()
{
    QFETCH(QString, code);
    QFETCH(QString, status);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({code}));
    f.enrol(0, u"7"_s, u"Ayşe"_s, 3, 0, u"11"_s);
    f.enrol(0, u"8"_s, u"Veli"_s, 0, 1);
    Controls c;
    runWork(f, c, Work::Wipe, kPassword);
    // The whole list is compared, so an extra or missing status text fails too.
    QCOMPARE(f.statuses, (QStringList{u"Cihaza Bağlanıyor"_s, u"Cihaza Bağlandı"_s, status}));
    QVERIFY(f.emulator.userLines(0).isEmpty());
    QCOMPARE(f.dialogs.texts(),
             QStringList{u"Bilg Bilgilerini Cihazla Silme İşlemi Onaylandı.Tebrikler ..!"_s});
}

// Sync and import write no closing text after a failed connection, while transfer, delete, admins
// and wipe do, with the same words as after success.
void TestDevicesWork::switchedOffTerminal_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("completion"); // empty: none after a failed connection
    QTest::newRow("sync, ZKTeco") << int(Work::Sync) << u"ZKSOFTWARE"_s << QString();
    QTest::newRow("sync, SmackBio") << int(Work::Sync) << u"SMACKBIO"_s << QString();
    QTest::newRow("import") << int(Work::Import) << u"ZKSOFTWARE"_s << QString();
    QTest::newRow("transfer, ZKTeco")
        << int(Work::Transfer) << u"ZKSOFTWARE"_s << u"Cihaza Veriler Aktarıldı"_s;
    QTest::newRow("transfer, SmackBio")
        << int(Work::Transfer) << u"SMACKBIO"_s << u"Cihaza Veriler Aktarıldı"_s;
    QTest::newRow("delete, ZKTeco")
        << int(Work::Delete) << u"ZKSOFTWARE"_s << u"Cihazdaki Bilgi Silindi"_s;
    QTest::newRow("delete, SmackBio")
        << int(Work::Delete) << u"SMACKBIO"_s << u"Seçilen Öğrenci Cihazdan Silindi"_s;
    QTest::newRow("admins, ZKTeco")
        << int(Work::Admins) << u"ZKSOFTWARE"_s << u"Cihazdan Yönetici Kaldırıldı"_s;
    QTest::newRow("admins, SmackBio")
        << int(Work::Admins) << u"SMACKBIO"_s << u"Cihazdan Yönetici Kaldırıldı"_s;
    QTest::newRow("wipe, ZKTeco") << int(Work::Wipe) << u"ZKSOFTWARE"_s
                                  << u"Cihazdaki Tüm Bilgi Silindi"_s;
    QTest::newRow("wipe, SmackBio")
        << int(Work::Wipe) << u"SMACKBIO"_s << u"Seçilen Cihazdan Tüm Bilgi Silindi"_s;
}

// Nothing listens at the terminal's address: "Cihaza Bağlandı" all the same, and the completion
// text only where the screen writes it regardless.
void TestDevicesWork::switchedOffTerminal()
{
    QFETCH(int, work);
    QFETCH(QString, code);
    QFETCH(QString, completion);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    // start() is not called, so no emulated terminal listens at these addresses. There are two
    // rows because the transfer needs a destination as well.
    for (int i = 0; i < 2; ++i) {
        RegistryRow row;
        row.sira = row.makineNo = i + 1;
        row.ipAdres = freeLoopbackAddress();
        row.ipPort = u"5005"_s;
        row.password = code;
        f.rows.append(row);
    }
    Controls c;
    // The person is no number on purpose. On a connected terminal the deletion would report the
    // failed conversion; here the single message expected below shows that it does not get that
    // far.
    runWork(f, c, Work(work), kPassword, u"abc"_s);
    QStringList expected{u"Cihaza Bağlanıyor"_s, u"Cihaza Bağlandı"_s};
    if (!completion.isEmpty())
        expected.append(completion);
    QCOMPARE(f.statuses, expected);
    QCOMPARE(f.dialogs.texts().size(), 1); // the confirmation, no error
}

// Pairs of work and code for which the screen confirms the password and then does nothing.
// SMACKBIO2 is listed for delete, admins and wipe but not for sync, because nameSync() expects the
// sync to serve it.
void TestDevicesWork::nothingAfterConfirmation_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<QString>("code");
    for (const QString &code : {u"GOLDENKEY"_s, u"SMACKBIO2"_s, u"MAGICPASS 2"_s}) {
        QTest::addRow("delete, %s", qPrintable(code)) << int(Work::Delete) << code;
        QTest::addRow("admins, %s", qPrintable(code)) << int(Work::Admins) << code;
        QTest::addRow("wipe, %s", qPrintable(code)) << int(Work::Wipe) << code;
    }
    QTest::newRow("sync, GOLDENKEY") << int(Work::Sync) << u"GOLDENKEY"_s;
    QTest::newRow("import, SMACKBIO") << int(Work::Import) << u"SMACKBIO"_s;
    QTest::newRow("import, GOLDENKEY") << int(Work::Import) << u"GOLDENKEY"_s;
    QTest::newRow("transfer, GOLDENKEY") << int(Work::Transfer) << u"GOLDENKEY"_s;
}

void TestDevicesWork::nothingAfterConfirmation()
{
    QFETCH(int, work);
    QFETCH(QString, code);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    // The terminals answer, with a user each: a code that is not contacted leaves them alone.
    QVERIFY(f.start({code, code}));
    // Privilege 3 makes a removal of administrators visible, and number 7 is the person passed
    // below, so a deletion would show as well.
    f.enrol(0, u"7"_s, u"Ayşe"_s, 3, 0);
    const QStringList before = f.emulator.userLines(0);
    Controls c;
    runWork(f, c, Work(work), kPassword, u"7"_s);
    QCOMPARE(f.dialogs.texts().size(), 1);
    QCOMPARE(f.dialogs.shown().first().title, u"Tebrikler"_s);
    QVERIFY(f.statuses.isEmpty());
    QCOMPARE(f.emulator.userLines(0), before);
    // The second terminal would receive the copy of a transfer; it started empty and must stay so.
    QVERIFY(f.emulator.userLines(1).isEmpty());
    // Nobody was added to the register, so an import would show here.
    QCOMPARE(f.t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 0);
}

// A blank before or after, a missing digit and an empty box all count as wrong: the text is
// neither trimmed nor matched in part. The five rows cover the sync, import, transfer, delete and
// wipe.
void TestDevicesWork::wrongPasswordEndsProgram_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<QString>("password");
    QTest::newRow("trailing blank") << int(Work::Wipe) << u"35723572 "_s;
    QTest::newRow("empty") << int(Work::Delete) << QString();
    QTest::newRow("another") << int(Work::Transfer) << u"1234"_s;
    QTest::newRow("sync") << int(Work::Sync) << u"3572357"_s;
    QTest::newRow("import") << int(Work::Import) << u" 35723572"_s;
}

void TestDevicesWork::wrongPasswordEndsProgram()
{
    QFETCH(int, work);
    QFETCH(QString, password);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({u"ZKSOFTWARE"_s, u"ZKSOFTWARE"_s}));
    f.enrol(0, u"7"_s, u"Ayşe"_s, 3, 0);
    const QStringList before = f.emulator.userLines(0);
    Controls c;
    runWork(f, c, Work(work), password, u"7"_s);
    // The scripted dialogs only record the end of the program, so the test can go on and check
    // that nothing else happened.
    QVERIFY(f.dialogs.programEnded());
    // Not even the confirmation appears, so the password is checked before the first message.
    QVERIFY(f.dialogs.texts().isEmpty());
    QVERIFY(f.statuses.isEmpty());
    QCOMPARE(f.emulator.userLines(0), before);
    QCOMPARE(f.t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 0);
}

void TestDevicesWork::noTerminalChosen_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<bool>("asks");
    QTest::newRow("sync") << int(Work::Sync) << true;
    QTest::newRow("import") << int(Work::Import) << true;
    QTest::newRow("transfer") << int(Work::Transfer) << true;
    QTest::newRow("delete") << int(Work::Delete) << false;
    QTest::newRow("admins") << int(Work::Admins) << false;
    QTest::newRow("wipe") << int(Work::Wipe) << false;
}

// An empty terminal box stops the work, with "Lütfen Cihaz Seçiniz..." where the screen says so.
void TestDevicesWork::noTerminalChosen()
{
    QFETCH(int, work);
    QFETCH(bool, asks);
    DevicesFixture f;
    QVERIFY(f.t.isValid());
    Controls c;
    // No terminal was started and rows is empty, so runWork() passes null for both terminals.
    runWork(f, c, Work(work), kPassword, u"7"_s);
    // The confirmation is taken from the actual list because its words differ between the screens;
    // its title is checked below. value(0) gives an empty text when there was no message, and the
    // comparison then fails because the lengths differ.
    QStringList expected{f.dialogs.texts().value(0)};
    if (asks)
        expected.append(u"Lütfen Cihaz Seçiniz..."_s);
    // Two messages where the screen asks for a terminal, otherwise the confirmation alone.
    QCOMPARE(f.dialogs.texts(), expected);
    QCOMPARE(f.dialogs.shown().first().title, u"Tebrikler"_s);
    QVERIFY(f.statuses.isEmpty());
}

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestDevicesWork)
#include "tst_deviceswork.moc"
