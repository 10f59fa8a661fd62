/*
 * Edits a RecordTableModel through the usual Qt model calls and reads the outcome back from the
 * table by SQL. Changes collect in the model through setData(), insertRow() and removeRow() until
 * submitInUnitOfWork() writes them together, or returns false with an error text and keeps them.
 * open() has to come before any edit, as it gives the model its table and key column.
 */
#include "RecordTableModel.h"
#include "TestDatabase.h"

#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestRecordTableModel : public QObject
{
    Q_OBJECT
private slots:
    void editsAPersonWithAPhotoTwice();
    void numbersNewRowsJustBeforeTheInsert();
};

void TestRecordTableModel::editsAPersonWithAPhotoTwice()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QByteArray photo(5000, '\xff');
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI, RESIM, UCRET1) VALUES (1, 'Ali', ?, 0.1)"_s,
                   {photo}));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI) VALUES (2, 'Veli')"_s));
    RecordTableModel model(t.db());
    // Fixes the order of the rows, since the test addresses Ali as row 0 and Veli as row 1.
    model.setSort(0, Qt::AscendingOrder);
    QVERIFY(model.open(u"KART"_s, u"SIRA"_s, true));
    // open() is given no column list, so the position is looked up by name.
    const int adi = model.fieldIndex(u"ADI"_s);

    // Two saves, each in its own unit of work: the second must not reuse a statement of the
    // first, finished transaction.
    for (const QString &name : {u"Ali Rıza"_s, u"Ali Rıza Şen"_s}) {
        QVERIFY(model.setData(model.index(0, adi), name));
        QString error;
        QVERIFY2(model.submitInUnitOfWork(&error), qPrintable(error));
        QCOMPARE(t.scalar(u"SELECT ADI FROM KART WHERE SIRA = 1"_s).toString(), name);
    }
    QCOMPARE(t.scalar(u"SELECT ADI FROM KART WHERE SIRA = 2"_s).toString(), u"Veli"_s);
    QCOMPARE(t.scalar(u"SELECT RESIM FROM KART WHERE SIRA = 1"_s).toByteArray(), photo);

    QVERIFY(model.removeRow(1));
    QString error;
    QVERIFY2(model.submitInUnitOfWork(&error), qPrintable(error));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 1);
}

void TestRecordTableModel::numbersNewRowsJustBeforeTheInsert()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    RecordTableModel model(t.db());
    QVERIFY(model.open(u"GRUPTANIM"_s, u"SIRA"_s, true));
    QVERIFY(model.insertRow(0));
    // SIRA is left unset. The submit fills it in just before the insert and so arrives at 2, not
    // 1.
    QVERIFY(model.setData(model.index(0, model.fieldIndex(u"GRUPAD"_s)), u"Üretim"_s));
    // Another desk takes number 1 after the row was started and before it is saved.
    QVERIFY(t.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Depo')"_s));
    QString error;
    QVERIFY2(model.submitInUnitOfWork(&error), qPrintable(error));
    QCOMPARE(t.scalar(u"SELECT SIRA FROM GRUPTANIM WHERE GRUPAD = ?"_s, {u"Üretim"_s}).toInt(), 2);

    // A failed insert rolls back and keeps the row to be corrected.
    QVERIFY(model.insertRow(model.rowCount()));
    // Used again after the failed submit. That submit must not reset the model, or this index
    // would no longer lead to the row to be corrected.
    const QModelIndex name = model.index(model.rowCount() - 1, model.fieldIndex(u"GRUPAD"_s));
    QVERIFY(model.setData(name, QString(81, u'x'))); // GRUPAD holds 80 characters
    QVERIFY(!model.submitInUnitOfWork(&error));
    QVERIFY2(error.contains(u"truncation"_s), qPrintable(error));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 2);
    // The pending row survives the rollback, so a second submit can send it again. It then gets 3,
    // as the refused attempt stored nothing.
    QVERIFY(model.isDirty());
    QVERIFY(model.setData(name, u"Bakım"_s));
    QVERIFY2(model.submitInUnitOfWork(&error), qPrintable(error));
    QCOMPARE(t.scalar(u"SELECT SIRA FROM GRUPTANIM WHERE GRUPAD = ?"_s, {u"Bakım"_s}).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestRecordTableModel)
#include "tst_recordtablemodel.moc"
