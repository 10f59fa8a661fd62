/*
 * Checks that creating an institution adds a KOOPERATIF row under the next code and then leaves a
 * usable copy of the database file, named after that code, beside the live one. The tests also
 * cover a refused insert, a file already in the way, and listing and choosing institutions. Each
 * test that needs a database builds its own and declares it before the DataModule, which must not
 * outlive it. Messages to the user are collected by ScriptedDialogs and compared as text.
 */
#include "DataModule.h"
#include "InstitutionService.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestInstitutions : public QObject
{
    Q_OBJECT
private slots:
    void newInstitution_data();
    void newInstitution();
    void refusedInsertIsNoNewInstitution();
    void existingCopyNeverOverwritten();
    void longDataFolderKeepsFileName();
    void listAndChoice();
};

// The new code is the largest one plus one. Codes 7 and 2 give 8, where counting rows or following
// the last insert would give 3. They are passed as doubles, yet the result has to be a whole
// number.
void TestInstitutions::newInstitution_data()
{
    QTest::addColumn<QVariantList>("codes");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty table") << QVariantList() << qint64(1);
    QTest::newRow("codes 1 and 2") << QVariantList{1.0, 2.0} << qint64(3);
    QTest::newRow("largest, not last") << QVariantList{7.0, 2.0} << qint64(8);
}

void TestInstitutions::newInstitution()
{
    QFETCH(QVariantList, codes);
    QFETCH(qint64, expected);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    for (const QVariant &code : codes)
        QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (?)"_s, {code}));
    DataModule dm(t.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    InstitutionService institutions(dm, dialogs);

    QCOMPARE(institutions.createInstitution(), expected);
    // Comparing the whole list also proves that nothing else was shown.
    QCOMPARE(dialogs.texts(), QStringList{u"Yeni Database Yaratıldı."_s});

    const QString copy = QDir(t.folder()).filePath(u"Dernamo%1.GDB"_s.arg(expected));
    QSqlQuery row(t.db());
    QVERIFY(row.exec(u"SELECT ODA, FAIZTIPI, FAIZORANI, OPSIYONGUN FROM KOOPERATIF "
                     u"WHERE BLGLKODU = %1"_s.arg(expected)));
    QVERIFY(row.next());
    // ODA stores the path of the copy in the platform's own separators, hence the conversion
    // before comparing.
    QCOMPARE(row.value(0).toString(), QDir::toNativeSeparators(copy));
    QCOMPARE(row.value(1).toString(), u"Aylık"_s);
    QCOMPARE(row.value(2).toDouble(), 0.0);
    QCOMPARE(row.value(3).toInt(), 0);

    // The live database left backup mode, and the copy is a sound database holding the new row.
    QCOMPARE(t.scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);
    {
        // The inner block ends the lives of the database handle and the query before
        // removeDatabase, which Qt requires for a connection to be dropped properly.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"copy"_s);
        db.setDatabaseName(copy);
        db.setUserName(t.settings().serverUser());
        db.setPassword(t.settings().serverPassword());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"SELECT COUNT(*) FROM KOOPERATIF WHERE BLGLKODU = %1"_s.arg(expected)));
        QVERIFY(query.next());
        // The new row is in the copy as well, so the file was copied after the insert.
        QCOMPARE(query.value(0).toInt(), 1);
        // Writing to the copy shows that it works as a database of its own and is not merely
        // readable.
        QVERIFY(query.exec(u"INSERT INTO KART (SIRA) VALUES (1)"_s));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"copy"_s);
    // Firebird's own full validation finds nothing wrong with it.
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    // Runs after the connection above is closed, because full validation needs the database to
    // itself. It needs gfix on the search path.
    gfix.start(u"gfix"_s, {u"-v"_s, u"-full"_s, u"-user"_s, t.settings().serverUser(),
                           u"-password"_s, t.settings().serverPassword(), copy});
    QVERIFY(gfix.waitForFinished(60000));
    QCOMPARE(gfix.exitCode(), 0);
    // Findings are printed, so the output has to be empty besides the exit code being 0; the
    // merged channels bring error output into this check.
    QCOMPARE(gfix.readAll().trimmed(), QByteArray());
}

void TestInstitutions::existingCopyNeverOverwritten()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (1)"_s));
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (2)"_s));
    // Codes 1 and 2 exist, so the next institution is 3 and its copy would take exactly this name.
    const QString copy = QDir(t.folder()).filePath(u"Dernamo3.GDB"_s);
    {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    DataModule dm(t.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    // The code is returned although no copy could be made, because the row was still added.
    QCOMPARE(InstitutionService(dm, dialogs).createInstitution(), qint64(3));

    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    QCOMPARE(dialogs.texts().size(), 1);
    // A single message that names the existing file replaces the success text, so the user is not
    // told that a database was created.
    QVERIFY(dialogs.texts()[0] != u"Yeni Database Yaratıldı."_s);
    QVERIFY(dialogs.texts()[0].contains(u"zaten var"_s));
    // The new row stays, and the live database is not left in backup mode.
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KOOPERATIF"_s).toInt(), 3);
    QCOMPARE(t.scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);
}

// ODA gets the full path if it is short enough, and otherwise the bare file name rather than a
// cut-off path. The 20 characters under /data fit; the 65 under the long folder do not.
// databaseFileFor still gives the full path, so the file can be found.
void TestInstitutions::longDataFolderKeepsFileName()
{
    const QString longFolder = u"/srv/velindo/verilerimiz/kurumlar/ana-bina/yedekler"_s;
    QCOMPARE(InstitutionService::odaValueFor(u"/data"_s, 12),
             QDir::toNativeSeparators(u"/data/Dernamo12.GDB"_s));
    QCOMPARE(InstitutionService::odaValueFor(longFolder, 12), u"Dernamo12.GDB"_s);
    QCOMPARE(InstitutionService::databaseFileFor(longFolder, 12), longFolder + u"/Dernamo12.GDB"_s);
}

void TestInstitutions::listAndChoice()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    // Inserted first and with a decimal value, to show that the list is sorted by code and gives
    // it as "3", not "3.0".
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (3.0, ?)"_s,
                   {u"Üçüncü Fabrika"_s}));
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Merkez')"_s));
    DataModule dm(t.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    InstitutionService institutions(dm, dialogs);
    const QVector<InstitutionRow> rows = institutions.list();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].code, u"1"_s);
    QCOMPARE(rows[1].code, u"3"_s);
    QCOMPARE(rows[1].title, u"Üçüncü Fabrika"_s);
    // Listing must not select anything; the session's active code changes only through choose().
    QVERIFY(dm.session().activeInstitutionCode.isEmpty());
    institutions.choose(rows[1].code);
    QCOMPARE(dm.session().activeInstitutionCode, u"3"_s);
}

void TestInstitutions::refusedInsertIsNoNewInstitution()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // A rule the insert breaks stands for any refusal: a full disk, a lost connection, a lock.
    QVERIFY(t.exec(u"ALTER TABLE KOOPERATIF ADD CONSTRAINT REFUSE_ALL CHECK (BLGLKODU < 0)"_s));
    DataModule dm(t.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    InstitutionService institutions(dm, dialogs);

    // 0 stands for no institution, which cannot clash with a real code because those start at 1.
    QCOMPARE(institutions.createInstitution(), qint64(0));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KOOPERATIF"_s).toInt(), 0);
    // The copy must not be made when the insert fails, or a file without an institution would be
    // left to block the next attempt at code 1.
    QVERIFY(!QFile::exists(QDir(t.folder()).filePath(u"Dernamo1.GDB"_s)));
    QCOMPARE(dialogs.texts().size(), 1);
    // The constraint's name can only come from the database's own error text, so this shows that
    // the real reason reaches the user.
    QVERIFY2(dialogs.texts().first().contains(u"REFUSE_ALL"_s), qPrintable(dialogs.texts().first()));
    QVERIFY(!dialogs.texts().contains(u"Yeni Database Yaratıldı."_s));
}

QTEST_MAIN(TestInstitutions)
#include "tst_institutions.moc"
