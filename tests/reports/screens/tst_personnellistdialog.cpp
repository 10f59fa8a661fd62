/*
 * Drives the personnel report dialog through its own widgets against a test database and checks
 * what comes out: the prepared report, the error text or the names of the inputs. Each test opens
 * a DataModule on the settings of its own TestDatabase, builds the dialog with a fixed date and
 * finds inputs by object name. Reports reach the test through the callback passed as the last
 * constructor argument, and messages are collected by ScriptedDialogs, so the dialog is never
 * executed. The database has to be valid and filled before the data module is opened on it.
 */
#include "DataModule.h"
#include "PersonnelListDialog.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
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
    void inputsNamedByTheirLabels_data();
    void inputsNamedByTheirLabels();
};

namespace {

// Two persons in different groups make a group filter visible: choosing B must keep Cem and drop
// Ali. The chain stops at the first failed insert and returns false.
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
    // The dialog gets no report kind as an argument but takes it from the session; 6 leads to the
    // heading checked below.
    dm.session().reportKind = 6;
    ScriptedDialogs dialogs;
    QList<PreparedReport> shown;
    PersonnelListDialog dialog(dm, dialogs, QDate(2026, 3, 5), nullptr,
                               [&](const PreparedReport &report) { shown << report; });
    QCOMPARE(dialog.windowTitle(), u"Personel Raporları"_s);
    auto *order = dialog.findChild<QComboBox *>(u"orderCombo"_s);
    QStringList entries;
    for (int i = 0; i < order->count(); ++i)
        entries << order->itemText(i);
    // The trailing blanks are the screen's own.
    QCOMPARE(entries, (QStringList{u"Personel No'ya Göre Sırala"_s, u"Adına Göre Sırala"_s,
                                   u"Soyadına Göre Sırala"_s, u"Şirketine Göre Sırala "_s,
                                   u"Departmanına Göre Sırala "_s, u"Bölümüne Göre Sırala "_s,
                                   u"Grubuna Göre Sırala "_s}));
    QCOMPARE(order->currentIndex(), 0);
    auto *group = dialog.findChild<QComboBox *>(u"groupCombo"_s);
    // findText returns -1 when nothing matches, which would leave the combo box without a choice,
    // so B has to be among its entries for the filter to apply.
    group->setCurrentIndex(group->findText(u"B"_s));

    // click() runs the connected slots before it returns, so the report and the dialog's result
    // can be checked at once without an event loop.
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
    // The second character is the letter O, not a zero: the text looks like 10 but is no number.
    // The message has to quote it as typed.
    dialog.findChild<QLineEdit *>(u"firstNumberEdit"_s)->setText(u"1O"_s);
    dialog.findChild<QLineEdit *>(u"lastNumberEdit"_s)->setText(u"20"_s);

    dialog.findChild<QPushButton *>(u"reportButton"_s)->click();
    QCOMPARE(dialogs.texts(), QStringList{u"\"Parmak Kart No\" bir sayı olmalıdır: \"1O\"."_s});
    QCOMPARE(shown, 0);
    // 0 equals QDialog::Rejected, so this says that the dialog was not accepted.
    QCOMPARE(dialog.result(), 0);
}

void TestPersonnelListDialog::inputsNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("label");
    QTest::newRow("number from") << u"firstNumberEdit"_s << u"Parmak Kart No"_s;
    QTest::newRow("number to") << u"lastNumberEdit"_s << u"Parmak Kart No (bitiş)"_s;
    QTest::newRow("first name") << u"firstNameEdit"_s << u"Adı"_s;
    QTest::newRow("last name") << u"lastNameEdit"_s << u"Soyadı"_s;
    QTest::newRow("title") << u"titleEdit"_s << u"Ünvanı"_s;
    QTest::newRow("company") << u"companyCombo"_s << u"Şirketi"_s;
    QTest::newRow("department") << u"departmentCombo"_s << u"Departmanı"_s;
    QTest::newRow("section") << u"sectionCombo"_s << u"Bölümü"_s;
    QTest::newRow("group") << u"groupCombo"_s << u"Grubu"_s;
    QTest::newRow("order") << u"orderCombo"_s << u"Sıralama Şekli"_s;
}

void TestPersonnelListDialog::inputsNamedByTheirLabels()
{
    QFETCH(QString, objectName);
    QFETCH(QString, label);
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    PersonnelListDialog dialog(dm, dialogs, QDate(2026, 3, 5));
    auto *input = dialog.findChild<QWidget *>(objectName);
    QVERIFY(input);
    // A combo box names itself by its current entry; its label is what a reader announces first.
    const QString name = QAccessible::queryAccessibleInterface(input)->text(QAccessible::Name);
    if (qobject_cast<QComboBox *>(input)) {
        // The cast of the layout is static, so a combo box listed in the data has to sit directly
        // in a widget laid out by a QFormLayout. The buddy link is checked as well as the text,
        // because a label without it is not tied to its input.
        auto *buddy = qobject_cast<QLabel *>(
            static_cast<QFormLayout *>(input->parentWidget()->layout())->labelForField(input));
        QVERIFY(buddy);
        QCOMPARE(buddy->text(), label);
        QCOMPARE(buddy->buddy(), input);
    } else {
        QCOMPARE(name, label);
    }
}

// The test class is declared in a source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestPersonnelListDialog)
#include "tst_personnellistdialog.moc"
