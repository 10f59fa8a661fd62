/*
 * Tests the screen that edits meal accounts and can copy an account's time window to the
 * allowances that carry its name. A test opens AccountDefinitions on a fresh database, edits
 * through its RecordScreen, and then compares the stored rows with a snapshot of the HAKEDIS
 * table. Message boxes go to ScriptedDialogs, which records the texts and supplies prepared
 * answers. The thread through the tests is that allowances are linked by name alone and change
 * only when the carry is asked for.
 */
#include "AccountDefinitions.h"
#include "PersonnelFixture.h"
#include "ScriptedDialogs.h"

#include <QSqlQuery>

class TestAccountDefinitions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTheFirstRowAndNumbersNewOnes();
    void saveAloneLeavesAllowancesAndTheFourthPrice();
    void carryReachesOnlyRowsOfTheShownName_data();
    void carryReachesOnlyRowsOfTheShownName();
    void refusedRowCarriesNothing();
    void deletedAccountLeavesItsAllowances();

private:
    // Window of each allowance row by its number, "08:00-12:00".
    QStringList windows();
    void addAllowance(int sira, const QString &account);

    // Rebuilt for each test, while the dialogs object lives as long as the class and is therefore
    // cleared in init.
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
};

void TestAccountDefinitions::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(PersonnelFixture::addAccount(*m_db, 1, u"Sabah"_s, QTime(8, 0), QTime(12, 0)));
    QVERIFY(PersonnelFixture::addAccount(*m_db, 2, u"Öğle"_s, QTime(12, 0), QTime(14, 30)));
    // One allowance for each account, plus one without an account, so a carry can be seen to hit
    // one row and miss the others.
    addAllowance(1, u"Sabah"_s);
    addAllowance(2, u"Öğle"_s);
    addAllowance(3, u"Kahvaltı"_s); // a name no account carries yet
    m_dialogs.clear();
}

void TestAccountDefinitions::cleanup()
{
    m_db.reset();
}

void TestAccountDefinitions::addAllowance(int sira, const QString &account)
{
    // The window 06:00-07:00 and the price 7.5 match neither account, so a copied value can be
    // told from an untouched one.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, TUTAR, "
                       "MIKTAR, BASSAAT, BITSAAT) VALUES (?, 1, ?, ?, ?, 7.5, 2, ?, ?)"_s,
                       {sira, QDate(2026, 1, 1), QDate(2026, 12, 31), account, QTime(6, 0),
                        QTime(7, 0)}));
}

// The price is part of each text, as in "06:00-07:00 7.5". Comparing two snapshots thus also
// reveals a price that was changed by mistake. Sorting by SIRA keeps the positions fixed.
QStringList TestAccountDefinitions::windows()
{
    QSqlQuery query(m_db->db());
    query.exec(u"SELECT BASSAAT, BITSAAT, TUTAR FROM HAKEDIS ORDER BY SIRA"_s);
    QStringList result;
    while (query.next())
        result.append(query.value(0).toTime().toString(u"HH:mm"_s) + u'-'
                      + query.value(1).toTime().toString(u"HH:mm"_s) + u' '
                      + query.value(2).toString());
    return result;
}

void TestAccountDefinitions::opensOnTheFirstRowAndNumbersNewOnes()
{
    AccountDefinitions accounts(m_db->db(), m_dialogs);
    RecordScreen &records = accounts.records();
    QVERIFY(accounts.open());
    QCOMPARE(records.current(), 0);
    QCOMPARE(records.value(u"OGUNADI"_s).toString(), u"Sabah"_s);
    QVERIFY(records.addNew());
    // Numbers 1 and 2 are taken, so the new record gets 3 before it is saved.
    QCOMPARE(records.value(u"SIRA"_s).toInt(), 3);
    records.setValue(u"OGUNADI"_s, u"Akşam"_s);
    records.setValue(u"TUTAR"_s, 1234.5);
    QVERIFY(records.save());
    QCOMPARE(m_db->scalar(u"SELECT TUTAR FROM OGUNTANIM WHERE SIRA = 3"_s).toDouble(), 1234.5);
    QVERIFY(m_dialogs.shown().isEmpty()); // "Kaydet" says nothing here

    // The same steps on an empty table: opening still succeeds, and numbering starts at 1.
    QVERIFY(m_db->exec(u"DELETE FROM OGUNTANIM"_s));
    AccountDefinitions empty(m_db->db(), m_dialogs);
    QVERIFY(empty.open());
    QCOMPARE(empty.records().current(), -1); // nothing current until "Yeni"
    QVERIFY(empty.records().addNew());
    QCOMPARE(empty.records().value(u"SIRA"_s).toInt(), 1);
}

void TestAccountDefinitions::saveAloneLeavesAllowancesAndTheFourthPrice()
{
    const QStringList before = windows();
    AccountDefinitions accounts(m_db->db(), m_dialogs);
    QVERIFY(accounts.open());
    accounts.records().setValue(u"BASLAMA"_s, QTime(9, 0));
    accounts.records().setValue(u"TUTAR2"_s, 3.25);
    // A plain save stores the edited account only. TUTAR3 was not edited and must keep the
    // fixture's 4, and the allowances must equal the snapshot.
    QVERIFY(accounts.records().save());
    QCOMPARE(m_db->scalar(u"SELECT BASLAMA FROM OGUNTANIM WHERE SIRA = 1"_s).toTime(), QTime(9, 0));
    QCOMPARE(m_db->scalar(u"SELECT TUTAR3 FROM OGUNTANIM WHERE SIRA = 1"_s).toDouble(), 4.0);
    QCOMPARE(windows(), before);
}

// The account starts as "Sabah" with number 1. The expected lists give the three allowances in
// SIRA order.
void TestAccountDefinitions::carryReachesOnlyRowsOfTheShownName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    const QString old = u"06:00-07:00 7.5"_s;
    QTest::newRow("name kept: its rows take the window")
        << u"Sabah"_s << QStringList{u"09:15-11:45 7.5"_s, old, old};
    // The carry looks for the name now shown, not the one loaded. After the rename, row 3 matches
    // "Kahvaltı", and row 1 keeps the old name and the old window.
    QTest::newRow("renamed: only rows of the new name, the old name's rows stay")
        << u"Kahvaltı"_s << QStringList{old, old, u"09:15-11:45 7.5"_s};
    // The quote would break a statement built by pasting the name into it. Here the name is saved
    // and no allowance changes.
    QTest::newRow("a name with a quote and a wildcard matches only itself")
        << u"O'Kahv%"_s << QStringList{old, old, old};
}

void TestAccountDefinitions::carryReachesOnlyRowsOfTheShownName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    AccountDefinitions accounts(m_db->db(), m_dialogs);
    RecordScreen &records = accounts.records();
    QVERIFY(accounts.open());
    records.setValue(u"OGUNADI"_s, name);
    records.setValue(u"BASLAMA"_s, QTime(9, 15));
    records.setValue(u"BITIS"_s, QTime(11, 45));
    records.setValue(u"TUTAR"_s, 99.0); // the account's price does not reach the allowances
    // No save is called first: the carry stores the edited account itself, which the new name in
    // the table and the return to Browse confirm.
    QVERIFY2(accounts.carryWindowToAllowances(), qPrintable(m_dialogs.texts().join(u'|')));
    QCOMPARE(windows(), expected);
    QCOMPARE(m_db->scalar(u"SELECT OGUNADI FROM OGUNTANIM WHERE SIRA = 1"_s).toString(), name);
    QCOMPARE(records.state(), RecordScreen::State::Browse);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestAccountDefinitions::refusedRowCarriesNothing()
{
    const QStringList before = windows();
    AccountDefinitions accounts(m_db->db(), m_dialogs);
    RecordScreen &records = accounts.records();
    QVERIFY(accounts.open());
    // 31 letters are one more than the name may have, so the save inside the carry is refused.
    records.setValue(u"OGUNADI"_s, QString(31, u'ğ'));
    records.setValue(u"BASLAMA"_s, QTime(9, 15));
    QVERIFY(!accounts.carryWindowToAllowances());
    QCOMPARE(m_dialogs.texts(), QStringList{u"Adı en fazla 30 karakter olabilir."_s});
    QCOMPARE(windows(), before);
    QCOMPARE(m_db->scalar(u"SELECT OGUNADI FROM OGUNTANIM WHERE SIRA = 1"_s).toString(), u"Sabah"_s);
    // After a refusal the record stays in Edit with the typed time intact, so the user can shorten
    // the name and try again.
    QCOMPARE(records.state(), RecordScreen::State::Edit);
    QCOMPARE(records.value(u"BASLAMA"_s).toTime(), QTime(9, 15));
}

void TestAccountDefinitions::deletedAccountLeavesItsAllowances()
{
    const QStringList before = windows();
    AccountDefinitions accounts(m_db->db(), m_dialogs);
    QVERIFY(accounts.open());
    // The answer must be prepared before the call, because remove asks its question while it runs.
    m_dialogs.answerYesNo(true);
    QVERIFY(accounts.records().remove());
    QCOMPARE(m_dialogs.texts(),
             QStringList{u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s});
    QCOMPARE(m_db->scalar(u"SELECT LIST(OGUNADI) FROM OGUNTANIM"_s).toString(), u"Öğle"_s);
    QCOMPARE(windows(), before);
    // The deleted account's name stays in its allowance; nothing cascades.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE OGUNADI = 'Sabah'"_s).toInt(), 1);
}

// The screen logic is driven without widgets, so no display is needed.
QTEST_GUILESS_MAIN(TestAccountDefinitions)
#include "tst_accountdefinitions.moc"
