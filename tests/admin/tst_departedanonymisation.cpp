/*
 * Runs DepartedAnonymisation on a scratch database of six persons whose end dates lie on both
 * sides of the limit, and checks what is blanked, what stays, and what a refused or killed run
 * leaves behind. init() builds database, settings and DataModule afresh for each test and data
 * row, and cleanup() takes them down in reverse. Unchanged data is proved by comparing text
 * snapshots from personRows() and allRows(), changed data by querying single columns. For the kill
 * test the same executable is started again with a switch that main() passes to runChild(); the
 * child gets the settings file as an argument and answers with its exit code and error output.
 */
#include "DataModule.h"
#include "DepartedAnonymisation.h"
#include "FixedClock.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fixed so that the limit cannot move with the calendar: six months back from 21.12.2026 is
// 21.06.2026, the date the expected dialog and audit texts spell out.
const QDateTime kNow(QDate(2026, 12, 21), QTime(6, 30, 0));
const auto kChildSwitch = "--anonymise-child";

// With six months, end dates before 21.06.2026 count as long gone.
struct Person
{
    // Stored as a number in KART.SIRA and the KARTID columns, but as text in ISLEM.ILGILIKISIKOD,
    // so queries on passages need the string form.
    int sira;
    const char *row;
    // Bound straight into KART.BITTAR. The person without an end date carries a null of type
    // QDate, so the parameter keeps its date type and the column becomes NULL.
    QVariant end;
    // Exactly two entries are true. The counts of 2 persons and 4 passages expected further down
    // follow from that, so a new person here may mean changing them too.
    bool anonymised;
};
const Person kPersons[] = {
    {1, "departed long ago", QDate(2025, 1, 1), true},
    {2, "departed the day before the limit", QDate(2026, 6, 20), true},
    {3, "departed on the limit", QDate(2026, 6, 21), false},
    {4, "departed recently", QDate(2026, 11, 30), false},
    {5, "no end date", QVariant(QMetaType::fromType<QDate>()), false},
    {6, "end date in the future", QDate(2027, 5, 1), false},
};

// The command as a person runs it: the password typed, the question answered yes.
int runCommand(DataModule &dm, const Clock &clock)
{
    ScriptedDialogs dialogs;
    dialogs.answerInput(u"35723572"_s);
    dialogs.answerYesNo(true);
    return DepartedAnonymisation(dm, dialogs, clock).run();
}

} // namespace

// Persons long gone lose what names them and keep the rest; nothing else changes, and a kill at
// any moment leaves all of it or none.
class TestDepartedAnonymisation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void whatChangesAndWhatStays_data();
    void whatChangesAndWhatStays();
    void nothingChangesWithoutEverything_data();
    void nothingChangesWithoutEverything();
    void aKillLeavesAllOrNothing();

private:
    // Every row that belongs to the person, each column as text, in a fixed order.
    QString personRows(int sira);
    QString allRows();

    std::unique_ptr<QTemporaryDir> m_short; // TEL3 holds 30 characters
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{kNow};
};

void TestDepartedAnonymisation::init()
{
    // The path goes into TEL3 as the backup folder, hence the short name pattern.
    m_short = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/an-XXXXXX"_s);
    QVERIFY(m_short->isValid());
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(
        m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL3) VALUES (1, ?)"_s, {m_short->path()}));
    // Each person gets one row in KART, HAKEDIS, KONTORHAKKI and PARAYUKLEME and two in ISLEM.
    // Person 2, for example, is "Ad2 Soyad2" with card 102, and the passages carry that card
    // number as text in PARMAKIZINO.
    for (const Person &p : kPersons) {
        const QString name = u"Ad%1 Soyad%1"_s.arg(p.sira);
        QVERIFY(m_db->exec(
            u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, TEL, CEPTEL, EMAIL, TCKIMLIK,"
            " RESIM, OZELNOT5, ADRES, BABAAD, YAKINITEL, SIRKETI, BASTAR, BITTAR, ISLEM) VALUES"
            " (?, ?, ?, ?, ?, '0212', '0555', 'a@b.c', '12345678901', ?, 'C-9', 'Sokak 1',"
            " 'Baba', '0533', 'Anadolu', '2020-01-01', ?, 'NORMAL')"_s,
            {p.sira, QString::number(p.sira), 100 + p.sira, u"Ad%1"_s.arg(p.sira),
             u"Soyad%1"_s.arg(p.sira), QByteArray("\xff\xd8jpeg", 6), p.end}));
        QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR) VALUES"
                           " (?, '2020-01-01', '2026-12-31', 'Gündüz', 3)"_s,
                           {p.sira}));
        QVERIFY(m_db->exec(u"INSERT INTO KONTORHAKKI (TARIH, KONTOR, KARTID) VALUES"
                           " ('2024-01-01', 5, ?)"_s,
                           {p.sira}));
        QVERIFY(m_db->exec(u"INSERT INTO PARAYUKLEME (SIRA, KARTID, KARTNO, ADSOYAD, TARIH,"
                           " FIYATI) VALUES (?, ?, ?, ?, '2024-01-01', 20)"_s,
                           {p.sira, p.sira, 100 + p.sira, name}));
        // SIRAKOD is sira * 10 + i, so person 1 has passages 10 and 11 on 1 and 2 May 2024 and no
        // two persons collide. The date check later relies on this order.
        for (int i = 0; i < 2; ++i)
            QVERIFY(m_db->exec(
                u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, ILGILIKISIAD, TEL,"
                " PARMAKIZINO, KONU, ACIKLAMA, GELISSAAT, SIRKETI, FIYAT) VALUES (?, ?, 'Giriş', ?,"
                " ?, '0555', ?, 'Geçiş Hakkı Var', 'Giriş İzni Verildi Teşekkürler', '08:00:00',"
                " 'Anadolu', 1.5)"_s,
                {p.sira * 10 + i, QDate(2024, 5, 1 + i), QString::number(p.sira), name,
                 QString::number(100 + p.sira)}));
    }
    // Deleted passages of a person who left long ago and of one who left recently, as the trail
    // keeps them.
    for (const int sira : {1, 3})
        QVERIFY(m_db->exec(
            u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU, ONCEKI) VALUES"
            " (?, 'admin', '2024-06-01 10:00:00', 'Satır Sil', ?, ?)"_s,
            {sira, u"SIRAKOD = %1"_s.arg(900 + sira),
             u"[{\"ILGILIKISIAD\":\"Ad%1 Soyad%1\",\"ILGILIKISIKOD\":\"%1\",\"KONU\":\"Geçiş"
             " Hakkı Var\",\"PARMAKIZINO\":\"10%1\",\"SIRAKOD\":%2,\"TEL\":\"0555\"}]"_s.arg(sira)
                 .arg(900 + sira)}));
    m_db->settings().setValue(u"AnonymizeDepartedMonths"_s, 6);
    // The child of the kill test builds its own settings from the file, so the value must have
    // reached the file and not just this object.
    m_db->settings().sync();
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    // Matches BLGLKODU 1 of the KOOPERATIF row above, which holds the backup folder.
    m_dm->session().activeInstitutionCode = u"1"_s;
    // The audit row is expected to carry this login in KULLANICI.
    m_dm->session().userLogin = u"yonetici"_s;
    // One dialogs object serves all the tests, so it is cleared for each of them.
    m_dialogs.clear();
}

void TestDepartedAnonymisation::cleanup()
{
    // The DataModule goes first because it works on the settings and the database file that m_db
    // owns. The backup folder goes last.
    m_dm.reset();
    m_db.reset();
    m_short.reset();
}

// Puts the person's rows into one string, a line per row and a name=value field per column, so
// that any difference in a column shows up in a plain comparison. NULL and empty text look the
// same here; where NULL matters, the tests ask isNull() themselves.
QString TestDepartedAnonymisation::personRows(int sira)
{
    const QString key = QString::number(sira);
    // Only ISLEM holds several rows per person, so only that query needs an ORDER BY to give the
    // same text each time.
    const QList<std::pair<QString, QVariant>>
        tables{{u"SELECT * FROM KART WHERE SIRA = ?"_s, sira},
               {u"SELECT * FROM HAKEDIS WHERE KARTID = ?"_s, sira},
               {u"SELECT * FROM KONTORHAKKI WHERE KARTID = ?"_s, sira},
               {u"SELECT * FROM PARAYUKLEME WHERE KARTID = ?"_s, sira},
               {u"SELECT * FROM ISLEM WHERE ILGILIKISIKOD = ? ORDER BY SIRAKOD"_s, key}};
    QStringList out;
    for (const auto &[sql, value] : tables) {
        QSqlQuery q(m_db->db());
        q.prepare(sql);
        q.addBindValue(value);
        if (!q.exec())
            return u"fails: "_s + sql;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields.append(q.record().fieldName(i) + u'=' + q.value(i).toString());
            out.append(fields.join(u'|'));
        }
    }
    return out.join(u'\n');
}

// Covers all six persons and the whole trail, so it also shows a change to someone who should have
// been left alone, or an audit row written by a run that did not go through.
QString TestDepartedAnonymisation::allRows()
{
    QStringList out;
    for (const Person &p : kPersons)
        out.append(personRows(p.sira));
    QSqlQuery trail(m_db->db());
    trail.exec(u"SELECT KAYITNO, KONU, ONCEKI FROM DEGISIKLIKKAYDI ORDER BY KAYITNO"_s);
    while (trail.next())
        out.append(trail.value(0).toString() + u'|' + QString::fromUtf8(trail.value(1).toByteArray())
                   + u'|' + QString::fromUtf8(trail.value(2).toByteArray()));
    return out.join(u"\n--\n"_s);
}

void TestDepartedAnonymisation::whatChangesAndWhatStays_data()
{
    QTest::addColumn<int>("sira");
    QTest::addColumn<bool>("anonymised");
    for (const Person &p : kPersons)
        QTest::newRow(p.row) << p.sira << p.anonymised;
}

// Each data row runs the whole command on a fresh database and then looks at one person. The
// result is therefore 2, for persons 1 and 2, whichever person is being looked at.
void TestDepartedAnonymisation::whatChangesAndWhatStays()
{
    QFETCH(int, sira);
    QFETCH(bool, anonymised);
    const QString before = personRows(sira);
    // Twelve passages, two for each of the six persons; anonymising must not delete any.
    const int passages = m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt();
    m_dialogs.answerInput(u"35723572"_s);
    m_dialogs.answerYesNo(true);
    QCOMPARE(DepartedAnonymisation(*m_dm, m_dialogs, m_clock).run(), 2);
    // The question said how many before anything changed.
    QVERIFY2(m_dialogs.texts().join(u'|').contains(
                 u"21.06.2026 tarihinden önce olan 2 personelin"_s),
             qPrintable(m_dialogs.texts().join(u'|')));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), passages);
    // Persons 1 and 3 have a deleted passage in the trail.
    const QString trail = sira == 1 || sira == 3 ? QString::fromUtf8(
                              m_db->scalar(u"SELECT ONCEKI FROM DEGISIKLIKKAYDI WHERE"
                                           u" KAYITNO = ?"_s,
                                           {sira})
                                  .toByteArray())
                                                 : QString();
    if (!anonymised) {
        // For persons 3 to 6 each column must be as it was, which pins the limit as exclusive: an
        // end date of 21.06.2026 itself is not yet long gone.
        QCOMPARE(personRows(sira), before);
        if (sira == 3)
            QVERIFY2(trail.contains(u"\"ILGILIKISIAD\":\"Ad3 Soyad3\""_s), qPrintable(trail));
        return;
    }
    // The old values inside the trail's JSON are anonymised too: the name becomes "Anonim 1", card
    // number and telephone become null, while the person's code, the verdict and SIRAKOD 901 stay.
    if (sira == 1)
        QCOMPARE(trail,
                 u"[{\"ILGILIKISIAD\":\"Anonim 1\",\"ILGILIKISIKOD\":\"1\",\"KONU\":"
                 "\"Geçiş Hakkı Var\",\"PARMAKIZINO\":null,\"SIRAKOD\":901,\"TEL\":null}]"_s);
    const QString key = QString::number(sira);
    // ADI becomes "Anonim" and SOYADI the person's SIRA, so the person's rows still belong
    // together without a name.
    const QString anonymous = u"Anonim "_s + key;
    QSqlQuery kart(m_db->db());
    QVERIFY(kart.exec(u"SELECT ADI || ' ' || SOYADI, TEL, CEPTEL, EMAIL, TCKIMLIK, RESIM, KARTNO,"
                      " OZELNOT5, ADRES, BABAAD, YAKINITEL, SIRA, UYENO, SIRKETI, BITTAR, ISLEM"
                      " FROM KART WHERE SIRA = "_s
                      + key));
    QVERIFY(kart.next());
    QCOMPARE(kart.value(0).toString(), anonymous);
    // Columns 1 to 10 of the SELECT, TEL to YAKINITEL, must be NULL; from 11 on come the ones that
    // are kept. Reordering the SELECT means changing these bounds.
    for (int column = 1; column <= 10; ++column)
        QVERIFY2(kart.value(column).isNull(), qPrintable(kart.record().fieldName(column)));
    QCOMPARE(kart.value(11).toInt(), sira);
    QCOMPARE(kart.value(12).toString(), key);
    QCOMPARE(kart.value(13).toString(), u"Anadolu"_s);
    QVERIFY(kart.value(14).toDate().isValid());
    QCOMPARE(kart.value(15).toString(), u"NORMAL"_s);
    // The passages keep their days, verdicts, prices and company; only who they were is gone.
    QSqlQuery islem(m_db->db());
    QVERIFY(islem.exec(u"SELECT ILGILIKISIAD, TEL, PARMAKIZINO, TARIH, KONU, ACIKLAMA, FIYAT,"
                       " SIRKETI FROM ISLEM WHERE ILGILIKISIKOD = '"_s
                       + key + u"' ORDER BY SIRAKOD"_s));
    int count = 0;
    while (islem.next()) {
        QCOMPARE(islem.value(0).toString(), anonymous);
        QVERIFY(islem.value(1).isNull());
        QVERIFY(islem.value(2).isNull());
        // The first passage is from 1 May and the second from 2 May, which holds only because the
        // query sorts by SIRAKOD.
        QCOMPARE(islem.value(3).toDate(), QDate(2024, 5, 1 + count));
        QCOMPARE(QString::fromUtf8(islem.value(4).toByteArray()), u"Geçiş Hakkı Var"_s);
        QCOMPARE(islem.value(5).toString(), u"Giriş İzni Verildi Teşekkürler"_s);
        QCOMPARE(islem.value(6).toDouble(), 1.5);
        QCOMPARE(islem.value(7).toString(), u"Anadolu"_s);
        ++count;
    }
    // Without this an empty result would pass, as the loop would have checked nothing.
    QCOMPARE(count, 2);
    // The payment row stays with its amount; only the name is replaced and the card number
    // removed.
    QCOMPARE(m_db->scalar(u"SELECT ADSOYAD FROM PARAYUKLEME WHERE KARTID = ?"_s, {sira}).toString(),
             anonymous);
    QVERIFY(m_db->scalar(u"SELECT KARTNO FROM PARAYUKLEME WHERE KARTID = ?"_s, {sira}).isNull());
    QCOMPARE(m_db->scalar(u"SELECT FIYATI FROM PARAYUKLEME WHERE KARTID = ?"_s, {sira}).toDouble(),
             20.0);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE KARTID = ?"_s, {sira}).toInt(), 1);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KONTORHAKKI WHERE KARTID = ?"_s, {sira}).toInt(),
             1);

    // One audit row, naming no one.
    const QString newest = u" FROM DEGISIKLIKKAYDI WHERE KAYITNO = 4"_s;
    // Two seeded rows and the new one make 3, yet the new one has number 4, because the seeded
    // rows are numbered 1 and 3.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM DEGISIKLIKKAYDI"_s).toInt(), 3);
    QCOMPARE(m_db->scalar(u"SELECT EYLEM"_s + newest).toString(), u"Ayrılanları Anonimleştir"_s);
    QCOMPARE(m_db->scalar(u"SELECT KULLANICI"_s + newest).toString(), u"yonetici"_s);
    // Old values stored here would bring back the names the run has just removed.
    QVERIFY(m_db->scalar(u"SELECT ONCEKI"_s + newest).isNull());
    const QString subject = QString::fromUtf8(m_db->scalar(u"SELECT KONU"_s + newest).toByteArray());
    // The persons are listed by SIRA alone, which still leads to their anonymised rows.
    QCOMPARE(subject, u"Bitiş tarihi 21.06.2026 tarihinden önce olan 2 personel: SIRA 1, 2"_s);

    // A second run finds nobody left to anonymise and copies nothing.
    m_dialogs.answerInput(u"35723572"_s);
    // Persons 1 and 2 keep their old end dates, so the date alone would pick them again; 0 shows
    // that those already anonymised are passed over. It also differs from the -1 of a refused run.
    QCOMPARE(DepartedAnonymisation(*m_dm, m_dialogs, m_clock).run(), 0);
    // The one file is the backup made by the first run.
    QCOMPARE(QDir(m_short->path()).entryList(QDir::Files).size(), 1);
}

void TestDepartedAnonymisation::nothingChangesWithoutEverything_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("setting off") << u"off"_s << u"AnonymizeDepartedMonths ayarı kapalı"_s;
    QTest::newRow("wrong password") << u"password"_s << u"Şifre yanlış"_s;
    // An empty text means that no message is expected: whoever declines the question needs no
    // explanation.
    QTest::newRow("question declined") << u"declined"_s << QString();
    QTest::newRow("no backup folder") << u"folder"_s << u"Yedek alınamadı"_s;
    QTest::newRow("failing copy") << u"copy"_s << u"Yedek alınamadı"_s;
    QTest::newRow("connected to a host") << u"host"_s << u"ana makina"_s;
}

// Each row spoils one condition and leaves the others in order, so a refusal can be put down to
// that one. The run must return -1 and leave the data as it was.
void TestDepartedAnonymisation::nothingChangesWithoutEverything()
{
    QFETCH(QString, fault);
    // Changed on the settings object the DataModule was built from and after it was opened, so the
    // case counts on the value being read when the command runs.
    if (fault == u"off"_s)
        m_db->settings().setValue(u"AnonymizeDepartedMonths"_s, 0);
    if (fault == u"folder"_s)
        QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET TEL3 = NULL"_s));
    if (fault == u"host"_s)
        m_dm->session().connectionMode = u"client"_s;
    const QString before = allRows();
    m_dialogs.answerInput(fault == u"password"_s ? u"yanlış"_s : u"35723572"_s);
    m_dialogs.answerYesNo(fault != u"declined"_s);
    // Stays empty except in the "copy" case, which puts in a step that reports a full disk and
    // returns false without writing a file.
    DatabaseBackup::CopyStep copy;
    if (fault == u"copy"_s)
        copy = [](QSqlDatabase, const QString &, const QString &, QString *error) {
            *error = u"disk dolu"_s;
            return false;
        };
    QCOMPARE(DepartedAnonymisation(*m_dm, m_dialogs, m_clock, copy).run(), -1);
    QCOMPARE(allRows(), before);
    QFETCH(QString, said);
    if (!said.isEmpty()) {
        QVERIFY2(m_dialogs.texts().last().contains(said), qPrintable(m_dialogs.texts().join(u'|')));
        // Besides the reason, the last message must tell the user that no record was changed.
        QVERIFY(m_dialogs.texts().last().contains(u"hiçbir kayıt değişmedi"_s));
    }
}

// Starts the command in a child process again and again, with the crash point one checkpoint later
// each time. The database is not rebuilt in between: as long as kills come before the commit it
// must equal the original, so the next child starts from the same state.
void TestDepartedAnonymisation::aKillLeavesAllOrNothing()
{
    const QString original = allRows();
    QString anonymised;
    // The DataModule has the database open, and the child needs the file to itself.
    m_dm.reset();
    bool finished = false;
    bool committedSeen = false;
    int killedMidway = 0;
    // Each run dies at the next checkpoint, until one runs to its end.
    for (int crashAt = 1; crashAt <= 30 && !finished; ++crashAt) {
        m_db->db().close(); // one process at a time opens the file through the embedded engine
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits the environment, and this variable names the checkpoint at which it
        // is to die.
        env.insert(u"VELINDO_CRASH_AT"_s, QString::number(crashAt));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildSwitch), m_db->settingsFile(),
                     QString::number(crashAt)});
        QVERIFY(child.waitForFinished(60000));
        // Opened again only once the child is gone, so what is read now is what the killed process
        // left in the file.
        QVERIFY(m_db->db().open());
        const QString said = QString::fromUtf8(child.readAllStandardError());
        // 86 is the exit code of a child that died at its checkpoint. Any other code means it ran
        // to its end and must be 0, since runChild() returns 1 for a refused run and 3 for a
        // database that did not open.
        if (child.exitCode() != 86) {
            QCOMPARE(child.exitCode(), 0);
            finished = true;
            continue;
        }
        // The child names the steps it has passed on its error output, which tells on which side
        // of the commit it was killed.
        const bool committed = said.contains(u"anonymisation: committed"_s);
        if (!committed) {
            // Once a commit has been seen, the next child has nobody left to anonymise and must
            // not die before a commit again.
            QVERIFY2(!committedSeen, qPrintable(said));
            QVERIFY2(allRows() == original, qPrintable(said));
            ++killedMidway;
            continue;
        }
        committedSeen = true;
        // Kept to compare with the state after the last, complete run, which must not have changed
        // anything further.
        anonymised = allRows();
        QVERIFY(anonymised != original);
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART WHERE ADI = 'Anonim'"_s).toInt(), 2);
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIAD STARTING WITH"
                              " 'Anonim'"_s)
                     .toInt(),
                 4);
        // The audit row must be there as soon as the changes are: 3 rows, two seeded and one new,
        // even though the process died right after.
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM DEGISIKLIKKAYDI"_s).toInt(), 3);
    }
    QVERIFY(finished);
    QVERIFY(committedSeen);
    // Killed between the persons and before the audit row, not only before the first step.
    QVERIFY2(killedMidway >= 3, qPrintable(QString::number(killedMidway)));
    // The run after the commit found nothing more to do.
    QCOMPARE(allRows(), anonymised);
}

// The child of the kill test: the command in a process of its own, which a checkpoint ends.
static int runChild(int argc, char **argv)
{
    // Qt needs the application object before it can load the database driver plugin.
    QCoreApplication app(argc, argv);
    AppSettings settings(QString::fromLocal8Bit(argv[2]));
    DataModule dm(settings);
    QString error;
    if (!dm.open(&error)) {
        qWarning("%s", qPrintable(error));
        return 3;
    }
    dm.session().activeInstitutionCode = u"1"_s;
    // A moment of its own for each run, so each backup gets a name of its own.
    const FixedClock clock(kNow.addSecs(QString::fromLocal8Bit(argv[3]).toInt()));
    // Zero persons counts as success too, because the run after the commit finds nobody left.
    return runCommand(dm, clock) >= 0 ? 0 : 1;
}

// Written out instead of using a QTEST macro, so that the executable can also serve as the child.
// The switch is looked at before QTest sees the arguments, and the count of 4 makes sure that
// settings file and crash number are present.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], kChildSwitch) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestDepartedAnonymisation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_departedanonymisation.moc"
