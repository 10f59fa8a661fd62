/*
 * Drives a record screen against a real test database, with scripted dialogs in place of an
 * operator. Each test fills a table, loads it into the screen, edits, moves, adds or deletes, and
 * then compares three things: what the screen holds, what SQL finds in the table, and which
 * messages were shown. Answers to questions have to be scripted before the command that asks them.
 * Rows written by direct SQL after the load play the part of another desk, whose changes the
 * screen has not seen yet.
 */
#include "RecordScreen.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The second field is the table, the third its key column, the last the columns the screen reads.
// It is returned by value, so a test can change options on its copy without touching the others.
RecordScreen::Definition groups()
{
    return {u"Grup Tanım"_s, u"GRUPTANIM"_s, u"SIRA"_s, {u"SIRA"_s, u"GRUPAD"_s, u"ACIKLAMA"_s}};
}

// Reads the rows the screen holds in memory, not the table, so it shows both their order and
// whether the list was read again.
QStringList names(const RecordScreen &records)
{
    QStringList names;
    for (int i = 0; i < records.count(); ++i)
        names.append(records.row(i).value(u"GRUPAD"_s).toString());
    return names;
}
} // namespace

// Each test makes its own database, dialogs and screen, so none depends on rows or messages left
// by another.
class TestRecordScreen : public QObject
{
    Q_OBJECT
private slots:
    void editsAPersonWithAPhotoTwice();
    void numbersNewRowsJustBeforeTheInsert();
    void movesKeepEditsOrStay();
    void untouchedNewRowIsNotWrittenOnLeaving();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void refusedDeleteKeepsTheRow();
    void insertAtOnceRunsTheHooks();
    void checksAndRulesBeforeEveryWrite();
    void keyNeverEmptyNorTaken_data();
    void keyNeverEmptyNorTaken();
    void editSourceComesFirst();
    void filterNarrowsReadsAndWrites();
};

void TestRecordScreen::editsAPersonWithAPhotoTwice()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // The byte 0xff never occurs in valid UTF-8, so a photo that passed through a text conversion
    // on its way would not come back equal.
    const QByteArray photo(5000, '\xff');
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI, RESIM, UCRET1) VALUES (1, 'Ali', ?, 0.1)"_s,
                   {photo}));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI) VALUES (2, 'Veli')"_s));
    ScriptedDialogs dialogs;
    // RESIM is among the columns, so the photo is read with the row and must survive saves that
    // change only the name.
    RecordScreen records(t.db(), dialogs,
                         {u"Kart"_s,
                          u"KART"_s,
                          u"SIRA"_s,
                          {u"SIRA"_s, u"ADI"_s, u"RESIM"_s, u"UCRET1"_s}});
    QVERIFY(records.reload());
    QCOMPARE(records.current(), 0);

    // Two saves, each in its own unit of work: the second must not reuse a statement of the
    // first, finished transaction.
    for (const QString &name : {u"Ali Rıza"_s, u"Ali Rıza Şen"_s}) {
        // The first setValue is what takes the screen from Browse to Edit; save takes it back.
        records.setValue(u"ADI"_s, name);
        QCOMPARE(records.state(), RecordScreen::State::Edit);
        QVERIFY2(records.save(), qPrintable(dialogs.texts().join(u'|')));
        QCOMPARE(records.state(), RecordScreen::State::Browse);
        QCOMPARE(t.scalar(u"SELECT ADI FROM KART WHERE SIRA = 1"_s).toString(), name);
    }
    // The update must meet the row of its key alone and leave the photo as it was.
    QCOMPARE(t.scalar(u"SELECT ADI FROM KART WHERE SIRA = 2"_s).toString(), u"Veli"_s);
    QCOMPARE(t.scalar(u"SELECT RESIM FROM KART WHERE SIRA = 1"_s).toByteArray(), photo);

    QVERIFY(records.last());
    // The question is asked inside remove, so its answer has to be waiting before the call.
    dialogs.answerYesNo(true);
    QVERIFY(records.remove());
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 1);
    QCOMPARE(records.count(), 1);
    // The last row, at index 1, is gone, so the one before it becomes current.
    QCOMPARE(records.current(), 0);
}

void TestRecordScreen::numbersNewRowsJustBeforeTheInsert()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, groups());
    QVERIFY(records.reload());
    // Without rows there is no current one, which -1 stands for.
    QCOMPARE(records.current(), -1);
    QVERIFY(!records.save()); // nothing to save on an empty table

    // The new row exists on the screen only; nothing reaches the table before save.
    QVERIFY(records.addNew());
    QCOMPARE(records.state(), RecordScreen::State::Insert);
    QCOMPARE(records.count(), 1);
    QCOMPARE(records.current(), 0);
    records.setValue(u"GRUPAD"_s, u"Üretim"_s);
    // Another desk takes number 1 after the row was started and before it is saved.
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Depo')"_s));
    QVERIFY2(records.save(), qPrintable(dialogs.texts().join(u'|')));
    // The table was empty when the row was started, so a number taken then would have been 1 and
    // clashed with Depo. Taken at the save, after 1 is in use, it is 2.
    QCOMPARE(t.scalar(u"SELECT SIRA FROM GRUPTANIM WHERE GRUPAD = ?"_s, {u"Üretim"_s}).toInt(), 2);
    // The save reads the list again, which brings in the other desk's row, ordered by SIRA.
    QCOMPARE(names(records), (QStringList{u"Depo"_s, u"Üretim"_s}));
    QCOMPARE(records.value(u"GRUPAD"_s).toString(), u"Üretim"_s); // found again by its key

    // A failed insert shows the database's message and keeps the row to be corrected.
    QVERIFY(records.addNew());
    records.setValue(u"GRUPAD"_s, QString(81, u'x')); // GRUPAD holds 80 characters
    QVERIFY(!records.save());
    QCOMPARE(dialogs.shown().size(), 1);
    // A refusal by the database is shown as Critical; the screen's own checks use Warning, as the
    // tests further down expect.
    QCOMPARE(dialogs.shown().first().icon, Dialogs::Icon::Critical);
    QVERIFY2(dialogs.texts().first().contains(u"truncation"_s), qPrintable(dialogs.texts().first()));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 2);
    QCOMPARE(records.state(), RecordScreen::State::Insert);
    QCOMPARE(records.value(u"GRUPAD"_s).toString(), QString(81, u'x'));
    QVERIFY(!records.first()); // the refused row cannot be left as it stands
    records.setValue(u"GRUPAD"_s, u"Bakım"_s);
    QVERIFY(records.save());
    // The failed insert used up no number: after 1 and 2 comes 3.
    QCOMPARE(t.scalar(u"SELECT SIRA FROM GRUPTANIM WHERE GRUPAD = ?"_s, {u"Bakım"_s}).toInt(), 3);
}

void TestRecordScreen::movesKeepEditsOrStay()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    for (int sira = 1; sira <= 3; ++sira)
        QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (?, ?)"_s,
                       {sira, u"Grup %1"_s.arg(sira)}));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, groups());
    // The spy has to be there before reload, whose signal is counted below.
    QSignalSpy moved(&records, &RecordScreen::currentChanged);
    QVERIFY(records.reload());
    QVERIFY(records.last());
    QCOMPARE(records.current(), 2);
    // A move past either end returns false and sends no signal. The index runs 0, 2, 1, 0, and the
    // two failed moves add nothing to the count.
    QVERIFY(!records.next());
    QVERIFY(records.previous());
    QVERIFY(records.first());
    QVERIFY(!records.previous());
    QCOMPARE(moved.count(), 4); // the reload and three real moves

    // An edit is written when its row is left.
    records.setValue(u"GRUPAD"_s, u"Birinci"_s);
    QVERIFY(records.next());
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 1"_s).toString(), u"Birinci"_s);
    QCOMPARE(records.row(0).value(u"GRUPAD"_s).toString(), u"Birinci"_s);

    // A refused edit keeps the row current and the edit in place.
    records.setValue(u"GRUPAD"_s, QString(81, u'y'));
    QVERIFY(!records.moveTo(0));
    QCOMPARE(records.current(), 1);
    QCOMPARE(records.state(), RecordScreen::State::Edit);
    QCOMPARE(records.value(u"GRUPAD"_s).toString(), QString(81, u'y'));
    // Leaving the screen is held up by the refused edit just as moving to another row is.
    QVERIFY(!records.leave());
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 2"_s).toString(), u"Grup 2"_s);

    // A screen that drops its edits on leaving writes nothing.
    RecordScreen::Definition dropping = groups();
    dropping.keepEditsOnLeave = false;
    RecordScreen other(t.db(), dialogs, dropping);
    QVERIFY(other.reload());
    // This edit is dropped by next, and the untouched new row below by leave.
    other.setValue(u"GRUPAD"_s, u"Bırakılan"_s);
    QVERIFY(other.next());
    QVERIFY(other.addNew());
    QVERIFY(other.leave());
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 1"_s).toString(), u"Birinci"_s);
    // Back to the three stored rows: the dropped new row is out of the list as well.
    QCOMPARE(other.count(), 3);
}

void TestRecordScreen::untouchedNewRowIsNotWrittenOnLeaving()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Depo')"_s));
    ScriptedDialogs dialogs;
    RecordScreen::Definition definition = groups();
    // The number is shown when the row is started, instead of being given only at the save.
    definition.showNewKey = true;
    RecordScreen records(t.db(), dialogs, definition);
    QVERIFY(records.reload());

    // A screen that opens on a new row: the operator looks at the list and goes elsewhere.
    QVERIFY(records.addNew());
    QCOMPARE(records.value(u"SIRA"_s).toInt(), 2); // shown at once
    // Nothing was typed, so the move discards the row instead of inserting one that holds just a
    // number.
    QVERIFY(records.first());
    QCOMPARE(records.state(), RecordScreen::State::Browse);
    QCOMPARE(records.count(), 1);
    QVERIFY(records.addNew());
    QVERIFY(records.leave());
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 1);

    // Once typed into, the new row is written on leaving as an edit is.
    QVERIFY(records.addNew());
    records.setValue(u"GRUPAD"_s, u"Bakım"_s);
    QVERIFY(records.first());
    // The two discarded rows took no number with them, so the first one really written still gets
    // 2.
    QCOMPARE(t.scalar(u"SELECT SIRA FROM GRUPTANIM WHERE GRUPAD = 'Bakım'"_s).toInt(), 2);
    // Discarding an untouched row is silent: it asks nothing and reports nothing.
    QVERIFY(dialogs.shown().isEmpty());
}

void TestRecordScreen::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes deletes") << true;
    QTest::newRow("No keeps the record") << false;
}

void TestRecordScreen::deleteAsksFirst()
{
    // One body serves both answers; the expected counts and names below depend on it.
    QFETCH(bool, answer);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (2, 'İki')"_s));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (3, 'Üç')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, groups());
    QVERIFY(records.reload());
    // The current row is SIRA 3 at index 1. Once the other desk's row 1 is in the table, index 1
    // there would be SIRA 2, so a delete by position would take the wrong row.
    QVERIFY(records.last());
    // Another desk adds a row that would sort before it: the row is deleted by its key.
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Bir')"_s));
    dialogs.answerYesNo(answer);
    QCOMPARE(records.remove(), answer);

    QCOMPARE(dialogs.shown().size(), 1);
    const ScriptedDialogs::Shown &asked = dialogs.shown().first();
    QCOMPARE(asked.kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(asked.icon, Dialogs::Icon::Warning);
    // Compared character by character, including the carriage return that breaks the line.
    QCOMPARE(asked.text, u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM WHERE SIRA = 3"_s).toInt(), answer ? 0 : 1);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), answer ? 2 : 3);
    // After Yes the list is read again and shows the other desk's row; after No it stays as
    // loaded, without that row.
    QCOMPARE(names(records),
             answer ? QStringList({u"Bir"_s, u"İki"_s}) : QStringList({u"İki"_s, u"Üç"_s}));
}

void TestRecordScreen::refusedDeleteKeepsTheRow()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Kalır')"_s));
    // A rule that refuses the delete stands for any refusal: a lock, a lost connection.
    QVERIFY(t.exec(u"CREATE EXCEPTION KEEP_ROWS 'silinemez'"_s));
    QVERIFY(t.exec(u"CREATE TRIGGER KEEP_GROUPS FOR GRUPTANIM BEFORE DELETE AS "
                   u"BEGIN EXCEPTION KEEP_ROWS; END"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, groups());
    QVERIFY(records.reload());
    // An edit is pending when the delete is asked for, to see that a refusal does not lose it.
    records.setValue(u"ACIKLAMA"_s, u"düzenleniyor"_s);
    dialogs.answerYesNo(true);
    QVERIFY(!records.remove());
    // First the question, then the database's message, which the check below finds last.
    QCOMPARE(dialogs.shown().size(), 2);
    QVERIFY2(dialogs.texts().last().contains(u"KEEP_ROWS"_s), qPrintable(dialogs.texts().last()));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 1);
    QCOMPARE(records.count(), 1);
    QCOMPARE(records.value(u"ACIKLAMA"_s).toString(), u"düzenleniyor"_s);
}

void TestRecordScreen::insertAtOnceRunsTheHooks()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (4, 'Dört')"_s));
    ScriptedDialogs dialogs;
    RecordScreen::Definition definition = groups();
    // With this set, addNew writes the row itself instead of leaving it on the screen until a
    // save.
    definition.insertAtOnce = true;
    // The hooks below hold references to these variables, so they are declared before the screens
    // that call the hooks and outlive them.
    QVariant keyGiven;
    QList<QVariantMap> inserted;
    RecordScreen::Hooks hooks;
    // Gets the key chosen for the new row and returns its starting values: the largest stored key
    // is 4, so the key is 5 and the name "Yeni 5".
    hooks.newRow = [&](const QVariant &key) {
        keyGiven = key;
        return QVariantMap{{u"GRUPAD"_s, u"Yeni %1"_s.arg(key.toInt())}};
    };
    hooks.afterInsert = [&](const QVariantMap &row) {
        // Called once the row is committed: it is in the database already.
        QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = ?"_s, {row.value(u"SIRA"_s)})
                     .toString(),
                 row.value(u"GRUPAD"_s).toString());
        inserted.append(row);
    };
    RecordScreen records(t.db(), dialogs, definition, hooks);
    QSignalSpy started(&records, &RecordScreen::newRowStarted);
    QVERIFY(records.reload());
    QVERIFY(records.addNew());
    QCOMPARE(keyGiven.toInt(), 5);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().value(u"GRUPAD"_s).toString(), u"Yeni 5"_s);
    // The row is already written when addNew returns, so nothing is left to save.
    QCOMPARE(records.state(), RecordScreen::State::Browse);
    QCOMPARE(records.current(), 1);
    QCOMPARE(records.value(u"SIRA"_s).toInt(), 5);
    QCOMPARE(started.count(), 1);

    // A refused insert: the database's message, no hook after it, the screen where it was.
    QVERIFY(t.exec(u"ALTER TABLE GRUPTANIM ADD CONSTRAINT REFUSE_NEW CHECK (SIRA < 6)"_s));
    // Starting from row 0 makes the later check of the position mean something: a refused addNew
    // must leave the screen there.
    QVERIFY(records.first());
    QVERIFY(!records.addNew());
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(started.count(), 1);
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY2(dialogs.texts().first().contains(u"REFUSE_NEW"_s), qPrintable(dialogs.texts().first()));
    QCOMPARE(records.current(), 0);
    QCOMPARE(records.count(), 2);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 2);

    // A number beyond what the key column holds is refused before any insert.
    definition.largestKey = 5;
    RecordScreen full(t.db(), dialogs, definition, hooks);
    QVERIFY(full.reload());
    QVERIFY(!full.addNew());
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 2);
}

void TestRecordScreen::checksAndRulesBeforeEveryWrite()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Bir')"_s));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (2, 'İki')"_s));
    ScriptedDialogs dialogs;
    int saves = 0;
    RecordScreen::Hooks hooks;
    // Returns the message to show; an empty one lets the write go ahead.
    hooks.check = [](const QVariantMap &values) {
        return values.value(u"GRUPAD"_s).toString().isEmpty() ? u"Grup adı boş olamaz."_s
                                                              : QString();
    };
    // Takes the values by reference, so what it puts in is written along with what was typed.
    hooks.beforeWrite = [](QVariantMap &values) {
        values.insert(u"ACIKLAMA"_s, values.value(u"GRUPAD"_s).toString() + u" grubu"_s);
    };
    // A QCOMPARE that fails here returns from the lambda alone, not from the test, though the test
    // is still marked as failed. The row handed over must already hold what beforeWrite added.
    hooks.afterSave = [&](const QVariantMap &row) {
        QCOMPARE(row.value(u"ACIKLAMA"_s).toString(), u"Bir grubu"_s);
        ++saves;
    };
    RecordScreen records(t.db(), dialogs, groups(), hooks);
    QVERIFY(records.reload());

    records.setValue(u"GRUPAD"_s, QString());
    QVERIFY(!records.save());
    QVERIFY(!records.next()); // leaving checks too
    // One message for each refused command, the save and the move.
    QCOMPARE(dialogs.texts(), QStringList(2, u"Grup adı boş olamaz."_s));
    QCOMPARE(dialogs.shown().first().icon, Dialogs::Icon::Warning);
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 1"_s).toString(), u"Bir"_s);

    // "Kaydet" without an edit still applies the rule, and only "Kaydet" runs afterSave.
    records.setValue(u"GRUPAD"_s, u"Bir"_s);
    // post writes the pending edit but does not count as a "Kaydet", so afterSave must stay out.
    QVERIFY(records.post());
    QCOMPARE(saves, 0);
    QVERIFY(records.save());
    QCOMPARE(saves, 1);
    QCOMPARE(t.scalar(u"SELECT ACIKLAMA FROM GRUPTANIM WHERE SIRA = 1"_s).toString(),
             u"Bir grubu"_s);
    // The rule ran for the row that was written, not for the whole list.
    QVERIFY(t.scalar(u"SELECT ACIKLAMA FROM GRUPTANIM WHERE SIRA = 2"_s).isNull());
}

void TestRecordScreen::keyNeverEmptyNorTaken_data()
{
    // False changes the key of the loaded row 1; true gives the key to a row just added.
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("message"); // empty: the new key is taken
    QTest::newRow("another row's")
        << false << QVariant(2)
        << u"2 numaralı başka bir kayıt var; bir numara iki kayda verilemez."_s;
    // Number 7 enters the table after the list is loaded, so looking through the rows on the
    // screen would not find the clash.
    QTest::newRow("a row written by another desk")
        << false << QVariant(7)
        << u"7 numaralı başka bir kayıt var; bir numara iki kayda verilemez."_s;
    // A null value that still has its type, as an emptied number field would give.
    QTest::newRow("empty") << false << QVariant(QMetaType::fromType<int>())
                           << u"Sıra numarası boş bırakılamaz."_s;
    QTest::newRow("free") << false << QVariant(5) << QString();
    QTest::newRow("new row, another row's")
        << true << QVariant(2)
        << u"2 numaralı başka bir kayıt var; bir numara iki kayda verilemez."_s;
    QTest::newRow("new row, free") << true << QVariant(5) << QString();
}

// Rows are changed and deleted by their key: two rows sharing one, or a row without one, would
// be lost at the next delete or overwritten by the next change of the other.
void TestRecordScreen::keyNeverEmptyNorTaken()
{
    QFETCH(bool, newRow);
    QFETCH(QVariant, key);
    QFETCH(QString, message);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Bir')"_s));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (2, 'İki')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, groups());
    QVERIFY(records.reload());
    // Written after reload on purpose: the screen does not know of this row.
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (7, 'Yedi')"_s));

    if (newRow)
        QVERIFY(records.addNew());
    records.setValue(u"SIRA"_s, key);
    records.setValue(u"GRUPAD"_s, u"Birinci"_s);
    QCOMPARE(records.save(), message.isEmpty());
    if (message.isEmpty()) {
        // For an existing row the key goes from 1 to 5, so the update has to find it by its old
        // key while writing the new one.
        QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 5"_s).toString(),
                 u"Birinci"_s);
        return;
    }
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(dialogs.shown().first().icon, Dialogs::Icon::Warning);
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 1"_s).toString(), u"Bir"_s);
    // Rows 1, 2 and 7: the refused save neither added nor lost one.
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 3);
    // The edits stay on the screen, and a delete of the row still meets that row alone.
    QCOMPARE(records.values().value(u"GRUPAD"_s).toString(), u"Birinci"_s);
    // The refused new row is not in the table, so there is no stored row to delete.
    if (newRow)
        return;
    // The row gets its own number back before the delete, which must then take row 1 and leave row
    // 2, whose number had been typed.
    records.setValue(u"SIRA"_s, 1);
    dialogs.answerYesNo(true);
    QVERIFY(records.remove());
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 2);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM WHERE SIRA = 2"_s).toInt(), 1);
}

void TestRecordScreen::editSourceComesFirst()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Bir')"_s));
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (2, 'İki')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, groups());
    QVERIFY(records.reload());
    QString typed = u"Birinci"_s;
    bool editorsValid = true;
    // The source is called by the commands themselves. It copies the editors' text into the
    // current row and returns false when that cannot be done; typed and editorsValid are captured
    // by reference, so changing them here changes what the next command gets.
    records.setEditSource([&] {
        if (editorsValid)
            records.setValue(u"GRUPAD"_s, typed);
        return editorsValid;
    });
    // Every command hands over what the editors hold before it acts.
    QVERIFY(records.next());
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 1"_s).toString(), u"Birinci"_s);
    // Row 2 is current now; without new text the next command would write "Birinci" into it as
    // well.
    typed = u"İkinci"_s;
    QVERIFY(records.save());
    QCOMPARE(t.scalar(u"SELECT GRUPAD FROM GRUPTANIM WHERE SIRA = 2"_s).toString(), u"İkinci"_s);

    // Editors that cannot hand over stop every command, the delete's question included.
    editorsValid = false;
    // The braced list runs all five commands in order before the loop looks at the first result.
    for (bool done :
         {records.first(), records.save(), records.addNew(), records.remove(), records.leave()})
        QVERIFY(!done);
    // Neither the position nor the dialogs changed. No answer was scripted for remove, so it must
    // fail before it asks.
    QCOMPARE(records.current(), 1);
    QVERIFY(dialogs.shown().isEmpty());
}

// The macro runs the tests with a QCoreApplication, without a GUI. The .moc include is needed
// because the class is declared in a source file; it uses the declarations only, so a test body
// may also stand below it.
QTEST_GUILESS_MAIN(TestRecordScreen)
#include "tst_recordscreen.moc"

// A person's allowance rows among everybody's: rows of another person stay out of sight and
// untouched, even where their numbers are the same.
void TestRecordScreen::filterNarrowsReadsAndWrites()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // Both persons get a row numbered 7, so a write that looked at SIRA alone would change or
    // delete the row of each.
    for (int person : {1, 2}) {
        QVERIFY(t.exec(u"INSERT INTO HAKEDIS (KARTID, MIKTAR) VALUES (?, 1)"_s, {person}));
        QVERIFY(t.exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, MIKTAR) VALUES (7, ?, 1)"_s, {person}));
    }
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs,
                         {u"Hak"_s, u"HAKEDIS"_s, u"SIRA"_s, {u"SIRA"_s, u"KARTID"_s, u"MIKTAR"_s}});
    // Set before reload, so that the first read is narrowed already; 2 is bound to the
    // placeholder.
    records.setFilter(u"KARTID = ?"_s, {2});
    QVERIFY(records.reload());
    // Two of the four rows in the table.
    QCOMPARE(records.count(), 2);
    for (int i = 0; i < records.count(); ++i)
        QCOMPARE(records.row(i).value(u"KARTID"_s).toInt(), 2);

    for (int i = 0; i < records.count(); ++i) {
        QVERIFY(records.moveTo(i));
        records.setValue(u"MIKTAR"_s, 5);
        QVERIFY2(records.save(), qPrintable(dialogs.texts().join(u'|')));
    }
    // Person 1 keeps 1 + 1 = 2, while person 2 has 5 + 5 = 10. A save that ignored the filter
    // would have raised the first sum.
    QCOMPARE(t.scalar(u"SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = 1"_s).toInt(), 2);
    QCOMPARE(t.scalar(u"SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = 2"_s).toInt(), 10);

    // Two answers are queued, one for each remove below; each delete asks anew.
    dialogs.answerYesNo(true);
    dialogs.answerYesNo(true);
    QVERIFY(records.remove());
    QVERIFY(records.remove());
    QCOMPARE(records.count(), 0);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE KARTID = 1"_s).toInt(), 2);
    // The two rows left are those of person 1 counted just above, so both rows of person 2 are
    // gone.
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM HAKEDIS"_s).toInt(), 2);
}
