/*
 * Checks the definition screens for companies, departments, sections and groups against a real
 * test database, with scripted dialogs in place of message boxes. A test fills a table through
 * addRows() where it needs rows, opens a Definitions for one kind and drives its RecordScreen. It
 * then compares three things: the state of the screen, the rows in the database and the dialogs
 * that were shown. The database is new for each run of a test, while the dialog recorder is shared
 * and has to be cleared between runs.
 */
#include "DefinitionLists.h"
#include "Definitions.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = DefinitionLists::DefinitionKind;

// QTest::addColumn and QFETCH carry the kind through the data tables as a metatype.
Q_DECLARE_METATYPE(DefinitionLists::DefinitionKind)

class TestDefinitions : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function, and again for each row of its
    // data table, so no row sees what another one stored.
    void init();
    void cleanup();
    void opensOnItsRow_data();
    void opensOnItsRow();
    void emptyTableStartsRowOneAndKeepsNothingUnsaved_data();
    void emptyTableStartsRowOneAndKeepsNothingUnsaved();
    void saveNumbersJustBeforeTheInsertAndSaysSo();
    void tooLongKeepsTheUnsavedRow_data();
    void tooLongKeepsTheUnsavedRow();
    void letterOutsideTheDatabaseSetKeepsTheRow();
    void sameNameTwiceIsAccepted();
    void deleteAsksAndLeavesPersons();

private:
    void addRows(const QString &table, const QString &nameColumn);
    // An SQL parameter cannot stand for a table name, so the name is put into the text. Callers
    // pass table names from this test or from DefinitionLists::info().
    QVariant rowCount(const QString &table)
    {
        return m_db->scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table));
    }

    // The tests hold their Definitions as a local object, which is gone before cleanup() resets
    // this pointer, so the screen does not outlive its database.
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
};

void TestDefinitions::init()
{
    m_db = std::make_unique<TestDatabase>();
    // A failure here makes QtTest skip the test function, so the tests may use m_db without
    // checking it again.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dialogs.clear();
}

void TestDefinitions::cleanup()
{
    m_db.reset();
}

// Numbered in an order that differs from the names' Turkish order (Alfa, Çelik, Zeta).
void TestDefinitions::addRows(const QString &table, const QString &nameColumn)
{
    // Comparing bare character codes would put Ç after Z and give Alfa, Zeta, Çelik. The three
    // names therefore tell Turkish sorting apart from both code order and table order.
    const QList<std::pair<int, QString>> rows{{1, u"Zeta"_s}, {2, u"Alfa"_s}, {3, u"Çelik"_s}};
    // The note repeats the row's own number, "not 2" for Alfa, so a test can tell whether the
    // name, number and note it reads belong to the same row.
    for (const auto &[sira, name] : rows)
        QVERIFY(m_db->exec(u"INSERT INTO %1 (SIRA, %2, ACIKLAMA) VALUES (?, ?, ?)"_s.arg(table,
                                                                                         nameColumn),
                           {sira, name, u"not %1"_s.arg(sira)}));
}

// The company list is expected sorted by name, the other three in table order. With the rows of
// addRows(), the last row is therefore Zeta (SIRA 1) for companies but Çelik (SIRA 3) for
// departments and sections.
void TestDefinitions::opensOnItsRow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("startsNew");

    const QStringList byName{u"Alfa"_s, u"Çelik"_s, u"Zeta"_s};
    const QStringList inTableOrder{u"Zeta"_s, u"Alfa"_s, u"Çelik"_s};
    QTest::newRow("company, by name, last row")
        << Kind::Company << u"SIRKETTANIM"_s << u"ADI"_s << u"Şirket Tanım"_s << byName << false;
    QTest::newRow("department, table order, last row")
        << Kind::Department << u"DEPARTMANTANIM"_s << u"ADI"_s << u"Departman Tanım"_s
        << inTableOrder << false;
    QTest::newRow("section, table order, last row") << Kind::Section << u"BOLUMTANIM"_s << u"ADI"_s
                                                    << u"Bölüm Tanımı"_s << inTableOrder << false;
    QTest::newRow("group, table order, always a new row")
        << Kind::Group << u"GRUPTANIM"_s << u"GRUPAD"_s << u"Grup Tanım"_s << inTableOrder << true;
}

void TestDefinitions::opensOnItsRow()
{
    QFETCH(Kind, kind);
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, caption);
    QFETCH(QStringList, listed);
    QFETCH(bool, startsNew);
    addRows(table, nameColumn);

    // The rows must be stored before open(), which reads the list and chooses the starting row.
    Definitions definitions(m_db->db(), m_dialogs, kind);
    QCOMPARE(definitions.info().table, table);
    QCOMPARE(definitions.info().caption, caption);
    QVERIFY(definitions.open());
    RecordScreen &records = definitions.records();
    QStringList shown;
    // Counts to 3 and not to count(), because the group screen has its unsaved fourth row after
    // the stored ones.
    for (int i = 0; i < 3; ++i)
        shown.append(records.row(i).value(nameColumn).toString());
    QCOMPARE(shown, listed);
    if (startsNew) {
        QCOMPARE(records.state(), RecordScreen::State::Insert);
        // Three stored rows and the new one make 4, so the new row is at index 3. Its proposed
        // SIRA is one above the highest stored number, 3 + 1 = 4.
        QCOMPARE(records.count(), 4);
        QCOMPARE(records.current(), 3);
        QCOMPARE(records.value(u"SIRA"_s).toInt(), 4);
        QVERIFY(records.value(nameColumn).isNull());
    } else {
        QCOMPARE(records.state(), RecordScreen::State::Browse);
        QCOMPARE(records.current(), 2);
        QCOMPARE(records.value(nameColumn).toString(), listed.last());
        // The note has to match the number on the same row: Zeta shows SIRA 1 and "not 1", Çelik
        // shows SIRA 3 and "not 3".
        QCOMPARE(records.value(u"ACIKLAMA"_s).toString(),
                 u"not %1"_s.arg(records.value(u"SIRA"_s).toInt()));
    }
    QVERIFY(m_dialogs.shown().isEmpty());
}

// Here all four kinds behave alike. With no stored row to stand on, even those that otherwise open
// in Browse start in Insert.
void TestDefinitions::emptyTableStartsRowOneAndKeepsNothingUnsaved_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("company") << Kind::Company;
    QTest::newRow("department") << Kind::Department;
    QTest::newRow("section") << Kind::Section;
    QTest::newRow("group") << Kind::Group;
}

void TestDefinitions::emptyTableStartsRowOneAndKeepsNothingUnsaved()
{
    QFETCH(Kind, kind);
    const QString table = DefinitionLists::info(kind).table;
    {
        // The inner block destroys the screen before the rows are counted, so a save made while
        // closing would show up in the count.
        Definitions definitions(m_db->db(), m_dialogs, kind);
        QVERIFY(definitions.open());
        RecordScreen &records = definitions.records();
        QCOMPARE(records.state(), RecordScreen::State::Insert);
        QCOMPARE(records.value(u"SIRA"_s).toInt(), 1);
        records.setValue(DefinitionLists::info(kind).nameColumn, u"Yazıldı ama kaydedilmedi"_s);
    } // closed without "Kaydet"
    QCOMPARE(rowCount(table).toInt(), 0);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// The number seen while typing is only a proposal. The test takes it away between open() and
// save() and expects the next free one to be stored.
void TestDefinitions::saveNumbersJustBeforeTheInsertAndSaysSo()
{
    addRows(u"GRUPTANIM"_s, u"GRUPAD"_s);
    Definitions definitions(m_db->db(), m_dialogs, Kind::Group);
    QVERIFY(definitions.open());
    RecordScreen &records = definitions.records();
    QCOMPARE(records.value(u"SIRA"_s).toInt(), 4);
    // Another desk adds a group while this one is being typed.
    QVERIFY(m_db->exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (4, 'Öbür Masa')"_s));
    records.setValue(u"GRUPAD"_s, u"Gece Vardiyası"_s);
    records.setValue(u"ACIKLAMA"_s, u"22:00 - 06:00"_s);
    QVERIFY(records.save());
    // The screen had proposed 4, which the other desk now holds, so save() has to look again and
    // store 5. Keeping the proposal would give two groups the same SIRA.
    QCOMPARE(m_db->scalar(u"SELECT SIRA FROM GRUPTANIM WHERE GRUPAD = 'Gece Vardiyası'"_s).toInt(),
             5);
    QCOMPARE(m_db->scalar(u"SELECT ACIKLAMA FROM GRUPTANIM WHERE SIRA = 5"_s).toString(),
             u"22:00 - 06:00"_s);
    QCOMPARE(records.state(), RecordScreen::State::Browse);
    QCOMPARE(records.value(u"SIRA"_s).toInt(), 5);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Information);
    QCOMPARE(m_dialogs.shown().first().title, u"Grup Tanım"_s);
    QCOMPARE(m_dialogs.shown().first().text, u"Bilgi Kayıt Edildi"_s);
    QVERIFY(m_dialogs.shown().first().yesButton);
    // The pick list for groups follows the numbers, so the other desk's 4 stands before the 5
    // saved here.
    QCOMPARE(DefinitionLists::names(m_db->db(), definitions.info().pickList).value(),
             (QStringList{u"Zeta"_s, u"Alfa"_s, u"Çelik"_s, u"Öbür Masa"_s, u"Gece Vardiyası"_s}));
}

// Each length is one above its limit, such as 71 letters against 70. The limits depend on both
// kind and column: a note may have 140 characters for a section but 90 for a group.
void TestDefinitions::tooLongKeepsTheUnsavedRow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    QTest::newRow("company name, new row")
        << Kind::Company << true << u"ADI"_s << 71 << u"Adı en fazla 70 karakter olabilir."_s;
    QTest::newRow("group name, stored row")
        << Kind::Group << false << u"GRUPAD"_s << 81 << u"Adı en fazla 80 karakter olabilir."_s;
    QTest::newRow("section note, stored row") << Kind::Section << false << u"ACIKLAMA"_s << 141
                                              << u"Açıklama en fazla 140 karakter olabilir."_s;
    QTest::newRow("group note, new row") << Kind::Group << true << u"ACIKLAMA"_s << 91
                                         << u"Açıklama en fazla 90 karakter olabilir."_s;
}

void TestDefinitions::tooLongKeepsTheUnsavedRow()
{
    QFETCH(Kind, kind);
    QFETCH(bool, newRow);
    QFETCH(QString, column);
    QFETCH(int, length);
    QFETCH(QString, message);
    const DefinitionLists::DefinitionKindInfo &info = DefinitionLists::info(kind);
    addRows(info.table, info.nameColumn);
    // Joins the whole table into one string, with parts such as "2=Alfa/not 2", so that a single
    // comparison after the refused save shows a change in any row.
    const QString before = m_db->scalar(u"SELECT LIST(SIRA || '=' || %1 || '/' || ACIKLAMA, ';') "
                                        "FROM %2"_s.arg(info.nameColumn, info.table))
                               .toString();

    Definitions definitions(m_db->db(), m_dialogs, kind);
    QVERIFY(definitions.open());
    RecordScreen &records = definitions.records();
    // A group screen is already on a new row after open(), a company screen is on its last stored
    // row. Only the latter needs addNew().
    if (newRow && records.state() != RecordScreen::State::Insert)
        QVERIFY(records.addNew());
    // The opposite case: the group screen has to leave its new row to reach a stored one. Nothing
    // has been typed yet, so the move is allowed.
    if (!newRow && records.state() == RecordScreen::State::Insert)
        QVERIFY(records.first());
    // The name is set first, so that a case with a bad note also has a second typed value that
    // must survive. Where the name itself is the column under test, the next setValue() replaces
    // it.
    records.setValue(info.nameColumn, u"Yeni Ad"_s);
    const QString tooLong(length, u'Ş');
    records.setValue(column, tooLong);
    m_dialogs.clear();

    QVERIFY(!records.save());
    QCOMPARE(m_dialogs.texts(), QStringList{message});
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Warning);
    // A refused save does not fall back to Browse. A new row stays in Insert and a changed stored
    // row stays in Edit, so the operator can shorten the text and save again.
    QCOMPARE(records.state(), newRow ? RecordScreen::State::Insert : RecordScreen::State::Edit);
    QCOMPARE(records.value(column).toString(), tooLong);
    if (column != info.nameColumn)
        QCOMPARE(records.value(info.nameColumn).toString(), u"Yeni Ad"_s);
    QCOMPARE(m_db->scalar(u"SELECT LIST(SIRA || '=' || %1 || '/' || ACIKLAMA, ';') FROM %2"_s
                              .arg(info.nameColumn, info.table))
                 .toString(),
             before);
    // Moving away is refused too, so the typed row is not lost behind the operator's back.
    QVERIFY(!records.moveTo(records.current() == 0 ? 1 : 0));
    // The move above asked for a row other than the current one, 1 from 0 and otherwise 0, so its
    // refusal was not a move to the same place.
    QCOMPARE(records.value(column).toString(), tooLong);
}

// Unlike a text that is too long, which gives a warning, this is reported as a critical error. The
// typed row must survive it in the same way.
void TestDefinitions::letterOutsideTheDatabaseSetKeepsTheRow()
{
    Definitions definitions(m_db->db(), m_dialogs, Kind::Section);
    QVERIFY(definitions.open());
    RecordScreen &records = definitions.records();
    const QString name = u"Montaj \u4e2d"_s; // WIN1254 has no Chinese letters
    records.setValue(u"ADI"_s, name);
    QVERIFY(!records.save());
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Critical);
    // Only the start of the message is compared, as the text goes on after these words.
    QVERIFY2(m_dialogs.texts().first().startsWith(u"Kayıt yapılamadı: metinde veritabanının "
                                                  "karakter kümesinde (WIN1254) olmayan"_s),
             qPrintable(m_dialogs.texts().first()));
    QCOMPARE(records.state(), RecordScreen::State::Insert);
    QCOMPARE(records.value(u"ADI"_s).toString(), name);
    QCOMPARE(rowCount(u"BOLUMTANIM"_s).toInt(), 0);
}

void TestDefinitions::sameNameTwiceIsAccepted()
{
    Definitions definitions(m_db->db(), m_dialogs, Kind::Company);
    QVERIFY(definitions.open());
    RecordScreen &records = definitions.records();
    for (int i = 0; i < 2; ++i) {
        // The empty table already opens on a new row, but after the first save the screen is in
        // Browse and needs addNew().
        if (i > 0)
            QVERIFY(records.addNew());
        records.setValue(u"ADI"_s, u"Velindo"_s);
        QVERIFY(records.save());
    }
    QCOMPARE(DefinitionLists::names(m_db->db(), DefinitionLists::List::Companies).value(),
             (QStringList{u"Velindo"_s, u"Velindo"_s}));
    QCOMPARE(m_dialogs.texts(), (QStringList{u"Bilgi Kayıt Edildi"_s, u"Bilgi Kayıt Edildi"_s}));
}

void TestDefinitions::deleteAsksAndLeavesPersons()
{
    addRows(u"DEPARTMANTANIM"_s, u"ADI"_s);
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI, DEPARTMANI) VALUES (1, 'Ayşe', 'Çelik')"_s));
    Definitions definitions(m_db->db(), m_dialogs, Kind::Department);
    QVERIFY(definitions.open());
    RecordScreen &records = definitions.records();
    // remove() deletes the current row, so this makes sure that it is the department the person
    // refers to.
    QCOMPARE(records.value(u"ADI"_s).toString(), u"Çelik"_s);

    // The answer must be set before remove() asks. With "no", remove() returns false and all three
    // rows stay.
    m_dialogs.answerYesNo(false);
    QVERIFY(!records.remove());
    QCOMPARE(rowCount(u"DEPARTMANTANIM"_s).toInt(), 3);
    m_dialogs.answerYesNo(true);
    QVERIFY(records.remove());
    // The same question was asked both times, and nothing else was shown, not even after the
    // delete that went through.
    QCOMPARE(m_dialogs.texts(),
             (QStringList{u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s,
                          u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s}));
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Warning);
    // The pick list is sorted by name although the department screen is in table order, where Zeta
    // (1) comes before Alfa (2).
    QCOMPARE(DefinitionLists::names(m_db->db(), DefinitionLists::List::Departments).value(),
             (QStringList{u"Alfa"_s, u"Zeta"_s}));
    // KART holds the department as text and not as a reference, so the person keeps "Çelik" after
    // the definition is gone.
    QCOMPARE(m_db->scalar(u"SELECT DEPARTMANI FROM KART WHERE SIRA = 1"_s).toString(), u"Çelik"_s);
}

QTEST_GUILESS_MAIN(TestDefinitions)
#include "tst_definitions.moc"
