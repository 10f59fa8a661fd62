/*
 * Runs the program's delete, save and SQL commands against a test database and compares what they
 * change with the rows they leave in DEGISIKLIKKAYDI. init() builds the database, the DataModule
 * and the time anew for each data row, because the tests count audit rows from an empty trail.
 * MainWindowData, SqlRunner and the report work on the connection of m_dm, while trail(),
 * passages() and the scalar checks read through the test's own, so they see a command's work once
 * it is committed. Refused commands are checked from both sides, change and trail, and passwords
 * are looked for in the statement text as well as in the saved rows. The report is then read back
 * for its day limits, order, long texts and progress.
 */
#include "AuditSecrets.h"
#include "AuditTrail.h"
#include "AuditTrailList.h"
#include "DataModule.h"
#include "FixedClock.h"
#include "LoginService.h"
#include "MainWindowData.h"
#include "ManualPassage.h"
#include "PasswordHash.h"
#include "ScriptedDialogs.h"
#include "SqlRunner.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

// The audit trail through the three places that write it (the main window's "Satır Sil", the
// manual passage screen, the SQL screen), the upgrade that gives an older database its table,
// and the report that lists it.
class TestAuditTrail : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deleteRowKeepsTheRowBefore_data();
    void deleteRowKeepsTheRowBefore();
    void manualPassageSavesAndDeletesAreRecorded();
    void failedChangeLeavesNoAuditRowAndTheOtherWayRound_data();
    void failedChangeLeavesNoAuditRowAndTheOtherWayRound();
    void sqlScreenStatementsAreRecorded_data();
    void sqlScreenStatementsAreRecorded();
    void signedInUserIsNamed_data();
    void signedInUserIsNamed();
    void secretsAreMasked_data();
    void secretsAreMasked();
    void secretsSetOnTheSqlScreenStayOutOfTheTrail();
    void rowsBeforeHoldNoSecret_data();
    void rowsBeforeHoldNoSecret();
    void olderDatabaseGetsTheTrailOnOpening_data();
    void olderDatabaseGetsTheTrailOnOpening();
    void reportListsTheChosenDays_data();
    void reportListsTheChosenDays();
    void reportKeepsLongTextsWholeAndTellsItsProgress_data();
    void reportKeepsLongTextsWholeAndTellsItsProgress();

private:
    // The default kind makes a row that the manual passage screen lists as its own; another kind
    // stands for a row written by a terminal.
    bool addPassage(int sirakod, const QString &name, const QString &kind = u"Tuvalet Giriş"_s);
    // Every audit row, oldest number first, blobs as text.
    QList<QVariantMap> trail();
    // ISLEM as text, to see that a refused change left it exactly as it was.
    QString passages();
    // True only if the run started, ended within a minute and reported success. With upgrade set,
    // sql is ignored.
    bool runAndWait(SqlRunner &runner, const QString &sql, bool upgrade = false);

    // Declared before m_dm, so that even without cleanup() the DataModule is destroyed first and
    // the database it is connected to last.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    // A clock that stands still lets ZAMAN be compared for equality with m_clock.now().
    FixedClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30))};
};

namespace {
// Plain ASCII, so the name itself can always be written to the trail; the tests that need a
// refused audit row sign in as kForeign instead.
const auto kUser = u"ayse"_s;
// Not in WIN1254: a user name or text holding it cannot be written into the database.
const auto kForeign = u"漢字"_s;

// Parses ONCEKI as a JSON array with one object per row before the change. Text that is empty or
// no JSON gives an empty array, which is how a newly added row, having no past, is recognised.
QJsonArray before(const QVariantMap &auditRow)
{
    return QJsonDocument::fromJson(auditRow.value(u"ONCEKI"_s).toString().toUtf8()).array();
}
} // namespace

// QtTest calls this before each data row, not just once per test function, so no case sees the
// passages or audit rows of another.
void TestAuditTrail::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QVERIFY(m_dm->open(nullptr));
    // The session is filled in directly instead of through LoginService; signedInUserIsNamed()
    // covers the real sign-in.
    m_dm->session().userLogin = kUser;
    m_dialogs.clear();
    // reportListsTheChosenDays() moves the clock, so it is put back here for whichever test comes
    // next.
    m_clock.set(QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30)));
}

void TestAuditTrail::cleanup()
{
    // The DataModule holds a connection to the database of m_db, so it has to go first.
    m_dm.reset();
    m_db.reset();
}

bool TestAuditTrail::addPassage(int sirakod, const QString &name, const QString &kind)
{
    // SIRAKOD is not checked for duplicates here: several tests add the same number twice on
    // purpose. The date is the day m_clock starts on.
    return m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIAD, KONU,"
                      " GIDISTARIHI, GELISSAAT) VALUES (?, ?, 'Giriş', ?, ?, 'Geçiş Hakkı Var', ?,"
                      " '09:00')"_s,
                      {sirakod, QDate(2026, 3, 5), kind, name, QDate(2026, 3, 5)});
}

QList<QVariantMap> TestAuditTrail::trail()
{
    // Reads through the test's own connection, so an audit row written by the program but not
    // committed would not be counted.
    QSqlQuery q(m_db->db());
    q.exec(u"SELECT KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU, ONCEKI FROM DEGISIKLIKKAYDI"
           " ORDER BY KAYITNO"_s);
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        // The two blobs arrive as bytes and are decoded as UTF-8 here, so tests can compare them
        // with ordinary strings. A null blob becomes an empty string.
        for (const QString &blob : {u"KONU"_s, u"ONCEKI"_s})
            row[blob] = QString::fromUtf8(row.value(blob).toByteArray());
        rows.append(row);
    }
    return rows;
}

QString TestAuditTrail::passages()
{
    QSqlQuery q(m_db->db());
    // Ordered by number and then kind, so two calls on unchanged data give the same text and can
    // be compared as a whole.
    q.exec(
        u"SELECT SIRAKOD, ISLEMAD, ISLEMTIPI, ILGILIKISIAD FROM ISLEM ORDER BY SIRAKOD, ISLEMAD"_s);
    QStringList rows;
    while (q.next())
        rows << u"%1 %2 %3 %4"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                     q.value(2).toString(), q.value(3).toString());
    return rows.join(u'\n');
}

bool TestAuditTrail::runAndWait(SqlRunner &runner, const QString &sql, bool upgrade)
{
    // The spy is connected before the run begins. wait() runs the event loop and counts only a
    // signal emitted while it waits, so finished has to arrive after run() or upgrade() has
    // returned.
    QSignalSpy finished(&runner, &SqlRunner::finished);
    // A run that does not start would never send finished; returning here saves the wait of 60
    // seconds.
    if (!(upgrade ? runner.upgrade() : runner.run(sql)))
        return false;
    if (!finished.wait(60000))
        return false;
    // The first argument of the signal tells whether the statement succeeded.
    return finished.first().first().toBool();
}

void TestAuditTrail::deleteRowKeepsTheRowBefore_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("rowsBefore"); // 0: nothing deleted, nothing recorded
    QTest::newRow("one row") << QList<int>{5, 6} << 5 << 1;
    // The table has no keys: "Satır Sil" deletes every row of the number, and the trail has them all.
    QTest::newRow("two rows share the number") << QList<int>{7, 7, 8} << 7 << 2;
    // Nothing matches number 9, yet deletePassage() still has to report success: a row already
    // gone is no error, and it leaves no audit row either.
    QTest::newRow("deleted meanwhile by another desk") << QList<int>{5} << 9 << 0;
}

void TestAuditTrail::deleteRowKeepsTheRowBefore()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, deleted);
    QFETCH(int, rowsBefore);
    for (int sirakod : stored)
        QVERIFY(addPassage(sirakod, u"Ali Yılmaz"_s));
    MainWindowData data(*m_dm, &m_clock);
    QString error;
    QVERIFY2(data.deletePassage(deleted, &error), qPrintable(error));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD = ?"_s, {deleted}).toInt(), 0);
    const QList<QVariantMap> rows = trail();
    // One command makes one audit row, however many passages it deletes. For the stored numbers 7,
    // 7, 8 and the deleted 7, the trail has one row whose ONCEKI holds two objects.
    QCOMPARE(rows.size(), rowsBefore ? 1 : 0);
    // With nothing recorded there is no first row to look at.
    if (!rowsBefore)
        return;
    const QVariantMap row = rows.first();
    QCOMPARE(row.value(u"KULLANICI"_s).toString(), kUser);
    QCOMPARE(row.value(u"ZAMAN"_s).toDateTime(), m_clock.now());
    QCOMPARE(row.value(u"EYLEM"_s).toString(), u"Satır Sil"_s);
    QCOMPARE(row.value(u"KONU"_s).toString(), u"SIRAKOD = %1"_s.arg(deleted));
    const QJsonArray was = before(row);
    QCOMPARE(was.size(), rowsBefore);
    for (const QJsonValue &value : was) {
        const QJsonObject passage = value.toObject();
        // Only rows of the deleted number may be in ONCEKI; in the case 7, 7, 8 the row numbered 8
        // must not appear.
        QCOMPARE(passage.value(u"SIRAKOD"_s).toInt(), deleted);
        QCOMPARE(passage.value(u"ILGILIKISIAD"_s).toString(), u"Ali Yılmaz"_s);
        QCOMPARE(passage.value(u"KONU"_s).toString(), u"Geçiş Hakkı Var"_s);
        // Dates are kept in ISO form in the JSON, unlike the day-first form the report shows for
        // ZAMAN.
        QCOMPARE(passage.value(u"GIDISTARIHI"_s).toString(), u"2026-03-05"_s);
    }
}

// Goes through add, change and delete on one screen, and expects one audit row for each in that
// order. Rows are told apart by position, so a further save in between would shift the lists of
// expected actions and keys.
void TestAuditTrail::manualPassageSavesAndDeletesAreRecorded()
{
    // A terminal's row with the number of a manual one is no part of the manual row's past.
    QVERIFY(addPassage(4, u"Ali Yılmaz"_s));
    QVERIFY(addPassage(4, u"Terminal Satırı"_s, u"Parmak İzi"_s));
    ManualPassage mp(m_db->db(), m_dialogs, m_clock, QString());
    // ManualPassage is given a bare connection and no session, so it has to be told whose name
    // goes into the trail.
    mp.setSignedInUser(kUser);
    QVERIFY(mp.open());
    RecordScreen &r = mp.records();

    QVERIFY(r.addNew());
    QVERIFY(mp.save());
    // The number is given out by the save and read back from the screen; the second save must keep
    // it, or the two audit rows would speak of different passages.
    const int fresh = r.value(u"SIRAKOD"_s).toInt();
    r.setValue(u"ISLEMTIPI"_s, u"Çıkış"_s);
    // Stands for leaving the type field in the form, which setValue() alone does not do.
    mp.leaveType();
    QVERIFY(mp.save());
    QCOMPARE(r.value(u"SIRAKOD"_s).toInt(), fresh);
    // Moves from the new row to the passage numbered 4 that was there from the start; the next
    // check makes sure of it before anything is deleted.
    QVERIFY(r.last());
    QCOMPARE(r.value(u"SIRAKOD"_s).toInt(), 4);
    // The answer is queued before remove(), which asks for confirmation.
    m_dialogs.answerYesNo(true);
    QVERIFY(r.remove());

    const QList<QVariantMap> rows = trail();
    QCOMPARE(rows.size(), 3);
    const QStringList actions{u"Tuvalet Hareket Kaydet (yeni)"_s, u"Tuvalet Hareket Kaydet"_s,
                              u"Tuvalet Hareket Sil"_s};
    const QList<int> keys{fresh, fresh, 4};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].value(u"EYLEM"_s).toString(), actions[i]);
        QCOMPARE(rows[i].value(u"KONU"_s).toString(), u"SIRAKOD = %1"_s.arg(keys[i]));
        QCOMPARE(rows[i].value(u"KULLANICI"_s).toString(), kUser);
    }
    // A new row had no earlier state, so its ONCEKI is empty, while the second save keeps the type
    // as it was before: "Giriş", not the "Çıkış" just set.
    QVERIFY(before(rows[0]).isEmpty());
    QCOMPARE(before(rows[1]).size(), 1);
    QCOMPARE(before(rows[1]).first().toObject().value(u"ISLEMTIPI"_s).toString(), u"Giriş"_s);
    // Two rows have the number 4, but only the manual one belongs in the trail.
    QCOMPARE(before(rows[2]).size(), 1);
    QCOMPARE(before(rows[2]).first().toObject().value(u"ILGILIKISIAD"_s).toString(),
             u"Ali Yılmaz"_s);
    // The terminal's row with the same number survives the delete.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD = 4"_s).toInt(), 1);
}

void TestAuditTrail::failedChangeLeavesNoAuditRowAndTheOtherWayRound_data()
{
    QTest::addColumn<QString>("command");
    // Chooses which half of the command fails. Either way the other half must be undone too, so
    // the expected result is the same for all the cases.
    QTest::addColumn<bool>("trailRefused"); // the audit row cannot be written; else the change
    QTest::newRow("Satır Sil, trail refused") << u"deleteRow"_s << true;
    QTest::newRow("Kaydet, change refused") << u"save"_s << false;
    QTest::newRow("Kaydet, trail refused") << u"save"_s << true;
    QTest::newRow("Sil, trail refused") << u"delete"_s << true;
    QTest::newRow("SQL, statement refused") << u"sql"_s << false;
    QTest::newRow("SQL, trail refused") << u"sql"_s << true;
}

void TestAuditTrail::failedChangeLeavesNoAuditRowAndTheOtherWayRound()
{
    QFETCH(QString, command);
    QFETCH(bool, trailRefused);
    QVERIFY(addPassage(4, u"Ali Yılmaz"_s));
    // Taken before the command, as the state that the refused change has to leave behind.
    const QString stored = passages();
    // The user name is written only with the audit row, so a name outside WIN1254 makes that row
    // fail while the change itself is valid.
    const QString user = trailRefused ? kForeign : kUser;
    m_dm->session().userLogin = user;
    // Starts as true, so a case whose command never ran fails at the check below instead of
    // passing unnoticed.
    bool done = true;
    if (command == u"deleteRow"_s) {
        QString error;
        done = MainWindowData(*m_dm, &m_clock).deletePassage(4, &error);
        // Shows that the failure is the character set refusing the name, and not some unrelated
        // error that would also leave the trail empty.
        QVERIFY(error.contains(u"transliterate"_s, Qt::CaseInsensitive));
    } else if (command == u"sql"_s) {
        SqlRunner runner(m_dm->database(), m_dialogs);
        runner.setSignedIn(user, &m_clock);
        // With the trail refused, the UPDATE is valid and would alter the row, so only a rollback
        // can leave it as it was. Otherwise the unknown column makes the statement itself fail.
        done = runAndWait(runner, trailRefused ? u"UPDATE ISLEM SET ILGILIKISIAD = 'Değişti'"_s
                                               : u"UPDATE ISLEM SET YOKBOYLEBIR = 1"_s);
    } else {
        ManualPassage mp(m_db->db(), m_dialogs, m_clock, QString());
        mp.setSignedInUser(user);
        QVERIFY(mp.open());
        if (command == u"save"_s) {
            // The foreign text makes the passage row fail under a user name that can be written;
            // "Veli Can" can be stored, so there the audit row is the one refused.
            mp.records().setValue(u"ILGILIKISIAD"_s, trailRefused ? u"Veli Can"_s : kForeign);
            done = mp.save();
        } else {
            m_dialogs.answerYesNo(true);
            done = mp.records().remove();
        }
    }
    QVERIFY(!done);
    // Neither half may remain: no audit row for a change that did not happen, and no change
    // without its audit row.
    QCOMPARE(trail().size(), 0);
    QCOMPARE(passages(), stored);
}

void TestAuditTrail::sqlScreenStatementsAreRecorded_data()
{
    QTest::addColumn<QString>("setUp");     // run first on the test's own connection
    QTest::addColumn<QString>("statement"); // empty: "Yeni SQL ler"
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("check"); // counts 1 once the statement has done its work
    const QString sql = u"SQL Çalıştır"_s;
    // The line break in the statement is deliberate: KONU must hold the text exactly as it was
    // typed.
    QTest::newRow("update") << QString() << u"UPDATE ISLEM\nSET ILGILIKISIAD = 'Veli'"_s << sql
                            << u"SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIAD = 'Veli'"_s;
    // A statement that changes nothing is recorded as well. The check counts 1 because the test
    // stores a single passage.
    QTest::newRow("select") << QString() << u"SELECT * FROM ISLEM"_s << sql
                            << u"SELECT COUNT(*) FROM ISLEM"_s;
    QTest::newRow("data definition")
        << QString() << u"ALTER TABLE KART ADD DENEME INTEGER"_s << sql
        << u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'DENEME'"_s;
    // The statement runs before its own row is written, so it cannot take that row with it.
    QTest::newRow("emptying the trail")
        << u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, EYLEM) VALUES (1, 'Satır Sil')"_s
        << u"DELETE FROM DEGISIKLIKKAYDI"_s << sql
        << u"SELECT COUNT(*) FROM DEGISIKLIKKAYDI WHERE EYLEM = 'SQL Çalıştır'"_s;
    // Dropping FIYAT first gives the upgrade something to do; the column being back proves that it
    // ran. Its KONU is compared with SqlRunner::upgradeStatement(), since nothing was typed.
    QTest::newRow("Yeni SQL ler") << u"ALTER TABLE ISLEM DROP FIYAT"_s << QString()
                                  << u"Yeni SQL ler"_s
                                  << u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE"
                                     " RDB$RELATION_NAME = 'ISLEM' AND RDB$FIELD_NAME = 'FIYAT'"_s;
}

void TestAuditTrail::sqlScreenStatementsAreRecorded()
{
    QFETCH(QString, setUp);
    QFETCH(QString, statement);
    QFETCH(QString, action);
    QFETCH(QString, check);
    QVERIFY(addPassage(4, u"Ali Yılmaz"_s));
    if (!setUp.isEmpty()) {
        // The program's connection must not hold the table being changed.
        m_dm.reset();
        QVERIFY(m_db->exec(setUp));
        // The session filled in by init() is gone with the old module. That does no harm here, as
        // the runner gets its user from setSignedIn() below.
        m_dm = std::make_unique<DataModule>(m_db->settings());
        QVERIFY(m_dm->open(nullptr));
    }
    SqlRunner runner(m_dm->database(), m_dialogs);
    runner.setSignedIn(kUser, &m_clock);
    // An empty statement selects the upgrade. If the run fails, the texts of the dialogs say why.
    QVERIFY2(runAndWait(runner, statement, statement.isEmpty()),
             qPrintable(m_dialogs.texts().join(u'\n')));
    QCOMPARE(m_db->scalar(check).toInt(), 1);
    const QList<QVariantMap> rows = trail();
    // A row put there by setUp is not counted, because the one case that adds it also deletes it:
    // one old row, less one, plus the statement's own makes 1.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(u"EYLEM"_s).toString(), action);
    QCOMPARE(rows.first().value(u"KONU"_s).toString(),
             statement.isEmpty() ? SqlRunner::upgradeStatement() : statement);
    QCOMPARE(rows.first().value(u"KULLANICI"_s).toString(), kUser);
    QCOMPARE(rows.first().value(u"ZAMAN"_s).toDateTime(), m_clock.now());
}

void TestAuditTrail::signedInUserIsNamed_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("named");
    QTest::newRow("program user") << u"ayse"_s << u"gizli"_s << u"ayse"_s;
    // The fallback sign-in leaves userLogin empty; its actions are still somebody's.
    QTest::newRow("fallback login") << u"KIRAZLI"_s << u"KIRAZLI"_s << u"KIRAZLI (yedek giriş)"_s;
}

void TestAuditTrail::signedInUserIsNamed()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    // Clears the name set by init(), so that the name in the trail can only come from the sign-in
    // below.
    m_dm->session() = Session();
    if (user == u"ayse"_s)
        QVERIFY(m_db->exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                           u" (1, 'ayse', ?, 0)"_s,
                           {PasswordHash::hash(password)}));
    LoginService login(*m_dm, m_dialogs);
    QCOMPARE(login.signIn({QString(), user, password, false}), LoginService::Outcome::Accepted);
    QVERIFY(addPassage(4, u"Ali Yılmaz"_s));
    QString error;
    QVERIFY2(MainWindowData(*m_dm, &m_clock).deletePassage(4, &error), qPrintable(error));
    const QList<QVariantMap> rows = trail();
    QCOMPARE(rows.size(), 1);
    // QTEST compares with the column "named" of the current data row.
    QTEST(rows.first().value(u"KULLANICI"_s).toString(), "named");
}

void TestAuditTrail::secretsAreMasked_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("recorded");
    // Takes the typed statement first and then the text expected in the trail; both are spelled
    // out in full, so a change outside the secret shows up too.
    const auto row = [](const char *name, const QString &statement, const QString &recorded) {
        QTest::newRow(name) << statement << recorded;
    };
    row("UPDATE … SET", u"UPDATE PERSONEL SET PAROLA = 'gizli' WHERE SIRA = 1"_s,
        u"UPDATE PERSONEL SET PAROLA = '***' WHERE SIRA = 1"_s);
    row("lower case, other columns kept",
        u"update personel set ad = 'Ali', parola = 'gizli' where kullanici = 'ali'"_s,
        u"update personel set ad = 'Ali', parola = '***' where kullanici = 'ali'"_s);
    // The value is found by position: PAROLA is third in the column list, so the third value is
    // masked and the first two stay.
    row("INSERT … VALUES",
        u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA) VALUES (3, 'veli', 'g1')"_s,
        u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA) VALUES (3, 'veli', '***')"_s);
    // The doubled quote does not end the text and the comma inside it separates no values. Read
    // otherwise, the count would slip, leaving part of the password in view or masking 'x'
    // instead.
    row("SMS account, doubled quote",
        u"INSERT INTO SMSCONNECT (SIRA, KULLANICI, SIFRE, CLIENT) VALUES (1, 'hesap', 'a''b, c', 'x')"_s,
        u"INSERT INTO SMSCONNECT (SIRA, KULLANICI, SIFRE, CLIENT) VALUES (1, 'hesap', '***', 'x')"_s);
    row("e-mail password",
        u"UPDATE KOOPERATIF SET UNVANI = 'Merkez', FAX = 'smtp' WHERE BLGLKODU = 1"_s,
        u"UPDATE KOOPERATIF SET UNVANI = 'Merkez', FAX = '***' WHERE BLGLKODU = 1"_s);
    // FAX is a secret in KOOPERATIF only, so masking has to go by table and column together, not
    // by the column's name alone.
    row("a program user's fax number is none",
        u"UPDATE PERSONEL SET FAX = 2125550000 WHERE SIRA = 1"_s,
        u"UPDATE PERSONEL SET FAX = 2125550000 WHERE SIRA = 1"_s);
    // The mask is a quoted text whatever was there, so the trail does not even tell that the
    // password was a number.
    row("a number as password", u"UPDATE SMSCONNECT SET SIFRE = 123456"_s,
        u"UPDATE SMSCONNECT SET SIFRE = '***'"_s);
    // Each literal is masked by itself and the operator is kept, so the trail still shows how the
    // value was put together.
    row("joined pieces", u"UPDATE PERSONEL SET PAROLA = 'ab' || 'cd' WHERE SIRA = 2"_s,
        u"UPDATE PERSONEL SET PAROLA = '***' || '***' WHERE SIRA = 2"_s);
    // Quoted names have to match as plain ones do, and a comment between the column and the equals
    // sign must not hide the assignment.
    row("quoted names and a comment",
        u"UPDATE \"PERSONEL\" SET \"PAROLA\"/* yeni */= 'g' WHERE SIRA = 1"_s,
        u"UPDATE \"PERSONEL\" SET \"PAROLA\"/* yeni */= '***' WHERE SIRA = 1"_s);
    // A q-string ends at the closing brace followed by a quote, so the quote within o'nun does not
    // end it; nothing after that quote may be left over.
    row("q-string", u"UPDATE SMSCONNECT SET SIFRE = q'{o'nun}' WHERE SIRA = 1"_s,
        u"UPDATE SMSCONNECT SET SIFRE = '***' WHERE SIRA = 1"_s);
    // The literal is masked inside the function call too, while the value of SIRA and the MATCHING
    // clause stay readable.
    row("UPDATE OR INSERT",
        u"UPDATE OR INSERT INTO SMSCONNECT (SIRA, SIFRE) VALUES (1, UPPER('x')) MATCHING (SIRA)"_s,
        u"UPDATE OR INSERT INTO SMSCONNECT (SIRA, SIFRE) VALUES (1, UPPER('***')) MATCHING (SIRA)"_s);
    // Everything up to the comma that ends the assignment belongs to PAROLA, so even the 1
    // compared with SIRA is masked. AD comes after that comma and keeps its value.
    row("CASE",
        u"UPDATE PERSONEL SET PAROLA = CASE WHEN SIRA = 1 THEN 'a' ELSE 'b' END, AD = 'x'"_s,
        u"UPDATE PERSONEL SET PAROLA = CASE WHEN SIRA = '***' THEN '***' ELSE '***' END, AD = 'x'"_s);
    // A comparison can give a password away as well as an assignment can, so it is masked in a
    // query that changes nothing.
    row("a guess in WHERE", u"SELECT AD FROM PERSONEL WHERE PAROLA = 'tahmin'"_s,
        u"SELECT AD FROM PERSONEL WHERE PAROLA = '***'"_s);
    // Forms not read column by column lose every value.
    row("INSERT without columns", u"INSERT INTO PERSONEL VALUES (4, 'Ali', 'Can', 'x', 'gizli')"_s,
        u"INSERT INTO PERSONEL VALUES ('***', '***', '***', '***', '***')"_s);
    row("INSERT … SELECT",
        u"INSERT INTO PERSONEL (SIRA, PAROLA) SELECT 5, 'gizli' FROM RDB$DATABASE"_s,
        u"INSERT INTO PERSONEL (SIRA, PAROLA) SELECT '***', '***' FROM RDB$DATABASE"_s);
    // The words PAROLA = x stand inside a text literal here, so they are data and not an
    // assignment, and the statement is kept whole.
    row("no secret", u"UPDATE ISLEM SET ILGILIKISIAD = 'PAROLA = x' WHERE SIRAKOD = 1"_s,
        u"UPDATE ISLEM SET ILGILIKISIAD = 'PAROLA = x' WHERE SIRAKOD = 1"_s);
}

void TestAuditTrail::secretsAreMasked()
{
    QFETCH(QString, statement);
    QTEST(AuditSecrets::maskStatement(statement), "recorded");
}

void TestAuditTrail::secretsSetOnTheSqlScreenStayOutOfTheTrail()
{
    // Gives the UPDATE below a row to change; without it the check of the stored FAX would find
    // nothing.
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (1)"_s));
    SqlRunner runner(m_dm->database(), m_dialogs);
    runner.setSignedIn(kUser, &m_clock);
    // Covers the whole way from the SQL screen to KONU, where secretsAreMasked() tests the masking
    // function alone.
    QVERIFY(runAndWait(runner, u"UPDATE KOOPERATIF SET FAX = 'posta-sifresi' WHERE BLGLKODU = 1"_s));
    // The statement did its work; the trail says what, not the secret.
    QCOMPARE(m_db->scalar(u"SELECT FAX FROM KOOPERATIF"_s).toString(), u"posta-sifresi"_s);
    const QList<QVariantMap> rows = trail();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(u"KONU"_s).toString(),
             u"UPDATE KOOPERATIF SET FAX = '***' WHERE BLGLKODU = 1"_s);
}

void TestAuditTrail::rowsBeforeHoldNoSecret_data()
{
    // The same tables and columns as in the statement cases, here for values read from stored rows
    // rather than from SQL text.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("other"); // a column of the same row that stays as it is
    QTest::newRow("program user") << u"PERSONEL"_s << u"PAROLA"_s << u"KULLANICI"_s;
    QTest::newRow("SMS account") << u"SMSCONNECT"_s << u"SIFRE"_s << u"KULLANICI"_s;
    QTest::newRow("institution") << u"KOOPERATIF"_s << u"FAX"_s << u"UNVANI"_s;
}

void TestAuditTrail::rowsBeforeHoldNoSecret()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, other);
    // KOOPERATIF is keyed by BLGLKODU, the other two tables by SIRA.
    const QString key = table == u"KOOPERATIF"_s ? u"BLGLKODU"_s : u"SIRA"_s;
    QVERIFY(m_db->exec(u"INSERT INTO %1 (%2, %3, %4) VALUES (1, 'gizli', 'açık')"_s.arg(table, key,
                                                                                        column,
                                                                                        other)));
    UnitOfWork work(m_dm->database());
    // The values must come out of readRows() already masked: the check on the column reads ***
    // from the rows themselves, not from the text made of them.
    const auto rows = AuditTrail::readRows(work, table, key + u" = ?"_s, {1});
    QVERIFY(rows && rows->size() == 1);
    const QString text = AuditTrail::rowsText(*rows);
    // Searches the whole text, so the password would be found under any column, not only the
    // expected one.
    QVERIFY2(!text.contains(u"gizli"_s), qPrintable(text));
    QCOMPARE(rows->first().value(column).toString(), u"***"_s);
    QCOMPARE(rows->first().value(other).toString(), u"açık"_s);
}

void TestAuditTrail::olderDatabaseGetsTheTrailOnOpening_data()
{
    QTest::addColumn<bool>("atSignIn");
    QTest::newRow("the file opened at start") << false;
    QTest::newRow("the file the sign-in points at") << true;
}

void TestAuditTrail::olderDatabaseGetsTheTrailOnOpening()
{
    QFETCH(bool, atSignIn);
    // The program's connection is closed first, so that it does not hold the table about to be
    // dropped.
    m_dm.reset();
    QVERIFY(m_db->exec(u"DROP TABLE DEGISIKLIKKAYDI"_s));
    // Serves only the sign-in case, as the database the program starts with before it is pointed
    // at the older one.
    TestDatabase other;
    QVERIFY2(other.isValid(), qPrintable(other.errorText()));
    // The first opening has to create the table, and the second finds it there and must neither
    // fail nor add to it. The count of two indices is the same both times.
    for (int opening = 1; opening <= 2; ++opening) {
        m_dm = std::make_unique<DataModule>(atSignIn ? other.settings() : m_db->settings());
        QString error;
        QVERIFY2(m_dm->open(&error), qPrintable(error));
        if (atSignIn)
            QVERIFY2(m_dm->openDatabaseAt(QString(), m_db->path(), &error), qPrintable(error));
        QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME ="
                              " 'DEGISIKLIKKAYDI'"_s)
                     .toInt(),
                 2);
    }
    // Each opening made a new DataModule, so the user has to be set again before a change is
    // recorded.
    m_dm->session().userLogin = kUser;
    QVERIFY(addPassage(4, u"Ali Yılmaz"_s));
    QString error;
    QVERIFY2(MainWindowData(*m_dm, &m_clock).deletePassage(4, &error), qPrintable(error));
    // The table is not just present but usable: a real deletion gets its row.
    QCOMPARE(trail().size(), 1);
}

void TestAuditTrail::reportListsTheChosenDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // The word "refused" is a marker for the test and never a subject in the trail; an empty list
    // means a valid report without rows.
    QTest::addColumn<QStringList>("subjects"); // in the list's order; one "refused" for a refusal
    const QDate first(2026, 3, 4), second(2026, 3, 5), third(2026, 3, 6);
    QTest::newRow("every day, by time")
        << first << third << QStringList{u"SIRAKOD = 1"_s, u"SIRAKOD = 2"_s, u"SIRAKOD = 3"_s};
    // Passage 2 is deleted at 23:59:59 on the chosen day and passage 3 at 00:00:00 on the next.
    // The end day thus counts in full, but the midnight after it does not.
    QTest::newRow("one day to its last second")
        << second << second << QStringList{u"SIRAKOD = 2"_s};
    QTest::newRow("a day without changes")
        << QDate(2026, 3, 7) << QDate(2026, 3, 9) << QStringList{};
    QTest::newRow("end before start") << third << first << QStringList{u"refused"_s};
}

void TestAuditTrail::reportListsTheChosenDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, subjects);
    // Written out of time order, so the list's order is the time's, not the number's.
    const QList<std::pair<int, QDateTime>> deletions{{3, QDateTime(QDate(2026, 3, 6), QTime(0, 0))},
                                                     {1, QDateTime(QDate(2026, 3, 4), QTime(8, 0))},
                                                     {2, QDateTime(QDate(2026, 3, 5),
                                                                   QTime(23, 59, 59))}};
    MainWindowData data(*m_dm, &m_clock);
    for (const auto &[sirakod, when] : deletions) {
        QVERIFY(addPassage(sirakod, u"Ali Yılmaz"_s));
        // The clock is set before each deletion, since deletePassage() takes ZAMAN from it.
        m_clock.set(when);
        QString error;
        QVERIFY2(data.deletePassage(sirakod, &error), qPrintable(error));
    }
    QString error;
    const auto rows = AuditTrailList::rows(m_dm->database(), from, to, &error);
    if (subjects == QStringList{u"refused"_s}) {
        // A refusal gives no list at all, which is different from the empty list of a day without
        // changes.
        QVERIFY(!rows);
        QCOMPARE(error, u"Başlangıç tarihi bitiş tarihinden sonra olamaz."_s);
        return;
    }
    QVERIFY2(rows, qPrintable(error));
    QStringList listed;
    for (const QVariantHash &row : *rows)
        listed << row.value(u"KONU"_s).toString();
    QCOMPARE(listed, subjects);
    if (subjects.contains(u"SIRAKOD = 2"_s)) {
        // The position differs by case: index 1 when all three days are listed, 0 when only the
        // one day is.
        const QVariantHash row = rows->at(subjects.indexOf(u"SIRAKOD = 2"_s));
        QCOMPARE(row.value(u"ZAMAN"_s).toString(), u"05.03.2026 23:59:59"_s);
        QCOMPARE(row.value(u"KULLANICI"_s).toString(), kUser);
        QVERIFY(row.value(u"ONCEKI"_s).toString().contains(u"\"ILGILIKISIAD\":\"Ali Yılmaz\""_s));
    }
}

void TestAuditTrail::reportKeepsLongTextsWholeAndTellsItsProgress_data()
{
    // Used as KONU in one row and as ONCEKI in the other, so each length is tried on both columns.
    QTest::addColumn<QString>("text");
    // "ş" takes two bytes: the first cases sit on either side of what the list reads inside
    // the row, for the statement and for the row before.
    QTest::newRow("statement fits inside the row") << QString(500, u'ş');
    // 500 letters of two bytes make 1000 bytes, and the added a makes 1001. For the row before,
    // 1250 letters make 2500 bytes and the next case 2501.
    QTest::newRow("statement one byte longer") << QString(500, u'ş') + u'a';
    QTest::newRow("row before fits inside the row") << QString(1250, u'ş');
    QTest::newRow("row before one byte longer") << QString(1250, u'ş') + u'a';
    QTest::newRow("short") << u"SIRAKOD = 7"_s;
    // 100,000 bytes in UTF-8, far beyond both limits, so a text cut short anywhere would not
    // compare equal.
    QTest::newRow("a long statement") << QString(50000, u'Ğ');
    QTest::newRow("empty") << QString();
}

void TestAuditTrail::reportKeepsLongTextsWholeAndTellsItsProgress()
{
    QFETCH(QString, text);
    // Two changes in the same second, written with the higher number first, and a thousand on
    // the next day, so the progress is told on the way.
    const QDateTime when(QDate(2026, 3, 4), QTime(8, 0));
    const QString insert = u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU,"
                           " ONCEKI) VALUES (?, 'ayse', ?, 'SQL Çalıştır', ?, ?)"_s;
    // The added x makes KONU and ONCEKI of this row differ, so a mix-up of the two columns would
    // show even though both come from the same text.
    QVERIFY(m_db->exec(insert, {2, when, text, text + u'x'}));
    QVERIFY(m_db->exec(insert, {1, when, u"a"_s, text}));
    // The loop numbers its rows 3 to 1002, one a minute from 00:01. The last is 1000 minutes after
    // midnight, which is 16:40, and the report has 2 + 1000 = 1002 rows.
    QVERIFY(m_db->exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN"
                       " I = I + 1; INSERT INTO DEGISIKLIKKAYDI (KAYITNO, ZAMAN, KONU) VALUES"
                       " (:I + 2, DATEADD(:I * 60 SECOND TO TIMESTAMP '2026-03-05 00:00:00'),"
                       " 'SIRAKOD = 1'); END END"_s));

    // Every pair of done and total that the report tells, in the order told.
    QList<std::pair<qsizetype, qsizetype>> told;
    QString error;
    const auto rows = AuditTrailList::rows(m_dm->database(), when.date(), when.date().addDays(1),
                                           &error, Progress([&told](const ProgressStep &step) {
                                               told.append({step.done, step.total});
                                           }));
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), 1002);
    // Number 1 comes first although it was written second: within the same second, the lower
    // KAYITNO decides.
    QCOMPARE(rows->at(0).value(u"KAYITNO"_s).toInt(), 1);
    QCOMPARE(rows->at(0).value(u"ONCEKI"_s).toString(), text);
    QCOMPARE(rows->at(1).value(u"KAYITNO"_s).toInt(), 2);
    QCOMPARE(rows->at(1).value(u"KONU"_s).toString(), text);
    QCOMPARE(rows->at(1).value(u"ONCEKI"_s).toString(), text + u'x');
    QCOMPARE(rows->at(1).value(u"ZAMAN"_s).toString(), u"04.03.2026 08:00:00"_s);
    QCOMPARE(rows->at(1001).value(u"ZAMAN"_s).toString(), u"05.03.2026 16:40:00"_s);
    // The rows of the loop leave ONCEKI null, and the report shows that as an empty text.
    QVERIFY(rows->at(2).value(u"ONCEKI"_s).toString().isEmpty());

    // A report that told only its start and its end would not reach three steps.
    QVERIFY2(told.size() >= 3, qPrintable(QString::number(told.size())));
    for (qsizetype i = 0; i < told.size(); ++i) {
        QVERIFY(told.at(i).first >= 0 && told.at(i).first <= told.at(i).second);
        // Done may stand still but not go back, and the last step has to reach the total.
        QVERIFY(i == 0 || told.at(i).first >= told.at(i - 1).first);
    }
    QCOMPARE(told.last().first, told.last().second);
}

// No widgets are needed, so a QCoreApplication without a display is enough; it still provides the
// event loop that runAndWait() waits in.
QTEST_GUILESS_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
