#include "DatabaseCreator.h"
#include "DbRules.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestDatabaseCreation : public QObject
{
    Q_OBJECT
private slots:
    void createsEveryTable();
    void refusesExistingFile();
    void nextNumber();
};

void TestDatabaseCreation::createsEveryTable()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"_s).toInt(),
             17);
}

void TestDatabaseCreation::refusesExistingFile()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QString error;
    QVERIFY(!DatabaseCreator::create(t.path(), u"SYSDBA"_s, u"x"_s, &error));
    QVERIFY(error.contains(u"zaten var"_s));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA) VALUES (1)"_s)); // the first database still works
}

void TestDatabaseCreation::nextNumber()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QCOMPARE(DbRules::nextNumber(t.db(), u"ISLEM"_s, u"SIRAKOD"_s), 1);
    QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (41)"_s));
    QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (7)"_s));
    QCOMPARE(DbRules::nextNumber(t.db(), u"ISLEM"_s, u"SIRAKOD"_s), 42);
}

QTEST_GUILESS_MAIN(TestDatabaseCreation)
#include "tst_database.moc"
