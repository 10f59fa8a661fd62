/*
 * Tests the personnel list dialog with two people in different groups. One test picks a group and
 * expects a report of one row, accepted and handed to the callback. The other types a card number
 * that is not a number and expects a message, no report and a dialog that is not accepted. The
 * session's report kind is set before the dialog is built.
 */
#include "DataModule.h"
#include "PersonnelListDialog.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPersonnelListDialog : public QObject
{
    Q_OBJECT
private slots:
    void listOfTheChosenFields();
    void cardNumberNotANumber();
};

namespace {

// Only group B is defined in GRUPTANIM, while the two people belong to A and B. The && chain stops
// at the first insert that fails.
bool fill(TestDatabase &db)
{
    return db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, GRUBU) "
                   "VALUES (1, 10, 'Ali', 'Yılmaz', 'A')"_s)
           && db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, GRUBU) "
                      "VALUES (2, 20, 'Cem', 'Ak', 'B')"_s)
           && db.exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'B')"_s)
           && db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'VELİNDO')"_s);
}

} // namespace

void TestPersonnelListDialog::listOfTheChosenFields()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    dm.session().reportKind = 6;
    ScriptedDialogs dialogs;
    QList<PreparedReport> shown;
    PersonnelListDialog dialog(dm, dialogs, QDate(2026, 3, 5), nullptr,
                               [&](const PreparedReport &report) { shown << report; });
    QCOMPARE(dialog.windowTitle(), u"Personel Raporları"_s);
    auto *order = dialog.findChild<QComboBox *>(u"orderCombo"_s);
    QCOMPARE(order->currentText(), u"Personel No'ya Göre Sırala"_s);
    auto *group = dialog.findChild<QComboBox *>(u"groupCombo"_s);
    // The choice leaves out the person in group A, so a filter that had no effect would give two
    // rows instead of one.
    group->setCurrentIndex(group->findText(u"B"_s));

    dialog.findChild<QPushButton *>(u"reportButton"_s)->click();
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().rowCount, 1);
    QVERIFY(shown.first().heading.contains(u"GRUBUNA GÖRE "_s));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestPersonnelListDialog::cardNumberNotANumber()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    dm.session().reportKind = 1;
    ScriptedDialogs dialogs;
    int shown = 0;
    PersonnelListDialog dialog(dm, dialogs, QDate(2026, 3, 5), nullptr,
                               [&](const PreparedReport &) { ++shown; });
    // The second character is the capital letter O, not a zero, so the text looks like 10 but does
    // not parse as a number. The other bound is valid, which pins the message on this field.
    dialog.findChild<QLineEdit *>(u"firstNumberEdit"_s)->setText(u"1O"_s);
    dialog.findChild<QLineEdit *>(u"lastNumberEdit"_s)->setText(u"20"_s);

    dialog.findChild<QPushButton *>(u"reportButton"_s)->click();
    QCOMPARE(dialogs.texts(), QStringList{u"\"Parmak Kart No\" bir sayı olmalıdır: \"1O\"."_s});
    QCOMPARE(shown, 0);
    QCOMPARE(dialog.result(), 0);
}

QTEST_MAIN(TestPersonnelListDialog)
#include "tst_personnellistdialog.moc"
