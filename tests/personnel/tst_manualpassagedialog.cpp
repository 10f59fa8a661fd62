/*
 * Operates the passage dialog and the person search through their widgets, found by object name,
 * and checks the boxes, the list and the stored row. init() seeds two people and one device, and
 * the clock stands at 10:00 on 7 March 2024. Most tests that add a person replace the search with
 * a picker that returns a fixed number; the focus test opens the real search and answers it from a
 * timer. The dialog has to be started before its widgets are used.
 */
#include "Clock.h"
#include "ManualPassageDialog.h"
#include "PersonSearchDialog.h"
#include "RecordCommandBar.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The manual passage and person search screens offscreen, driven as an operator would.
class TestManualPassageDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everyInputIsNamed();
    void ekleOnAnOlderRowIsJudgedAndKept();
    void groupFollowsAnEditedDate();
    void searchKeys_data();
    void searchKeys();
    void searchClosedByEnterLeavesFocusOnTheType();
    void listShowsItsTextsWhole();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {
// A fixed moment, so the exit time stamped by the dialog can be compared as "10:00:00".
class FixedClock : public Clock
{
public:
    QDate today() const override { return {2024, 3, 7}; }
    QDateTime now() const override { return {today(), QTime(10, 0)}; }
};
} // namespace

void TestManualPassageDialog::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    // Card number 25 starts with the digit that searchKeys() types to reach person 2, so a search
    // landing on this person by card number would show up there.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI)"
                       " VALUES (1, '1', 25, 'Ayşe', 'Yılmaz', 'Velindo', 'Üretim')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI)"
                       " VALUES (2, '2', 7, 'Mehmet', 'Demir')"_s));
    // The device's name is what saving puts into TUR1.
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI) VALUES (1, 'Turnike 1')"_s));
}

void TestManualPassageDialog::everyInputIsNamed()
{
    ScriptedDialogs dialogs;
    FixedClock clock;
    ManualPassageDialog dialog(m_db->db(), dialogs, clock, QString());
    QVERIFY(dialog.start());
    // Maps an input to the text of the label whose buddy it is, which is how Qt ties a caption to
    // a field.
    QHash<QWidget *, QString> labelled;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->buddy())
            labelled.insert(label->buddy(), label->text());
    QList<QWidget *> inputs;
    for (QWidget *w : dialog.findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QPlainTextEdit *>(w))
            inputs << w;
    // Guards the loop below, which would pass without checking anything if no inputs were found.
    QVERIFY(inputs.size() >= 17);
    for (QWidget *w : std::as_const(inputs)) {
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
            continue; // a combo box's own line
        // Either a label with the input as its buddy or an accessible name of its own will do.
        QVERIFY2(labelled.contains(w) || !w->accessibleName().isEmpty(),
                 qPrintable(w->objectName()));
    }
    // An input without a label looks up as an empty text, so this also fails when the buddy is not
    // set.
    QCOMPARE(labelled.value(dialog.findChild<QLineEdit *>(u"personEdit"_s)), u"Par/Kart No"_s);
    const QStringList captions{u"İlk"_s,    u"Önce"_s, u"Sonra"_s, u"Son"_s, u"Yeni"_s,
                               u"Kaydet"_s, u"Sil"_s,  u"Çıkış"_s, u"Ekle"_s};
    for (const QString &caption : captions) {
        bool found = false;
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            found = found || b->text() == caption;
        QVERIFY2(found, qPrintable(caption));
    }
}

void TestManualPassageDialog::ekleOnAnOlderRowIsJudgedAndKept()
{
    // An older row without a person; "Ekle" gives it person 1, who has no allowance.
    QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, GIDISTARIHI,"
                       " GELISSAAT) VALUES (1, '2024-03-07', 'Giriş', 'Tuvalet Giriş',"
                       " '2024-03-07', '09:00')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD)"
                       " VALUES (2, '2024-03-07', 'Giriş', 'Tuvalet Giriş', '2')"_s));
    ScriptedDialogs dialogs;
    FixedClock clock;
    ManualPassageDialog dialog(m_db->db(), dialogs, clock, QString());
    // Stands in for the search dialog and returns person 1 at once, so the click below does not
    // wait in a modal window.
    dialog.setPersonPicker([](QWidget *) { return qint64(1); });
    QVERIFY(dialog.start());
    dialog.show();
    QCOMPARE(dialog.logic().records().value(u"SIRAKOD"_s).toInt(), 1);

    dialog.findChild<QPushButton *>(u"addPersonButton"_s)->click();
    QCOMPARE(dialog.findChild<QLineEdit *>(u"personEdit"_s)->text(), u"1"_s);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"personNameEdit"_s)->text(), u"Ayşe Yılmaz"_s);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"companyEdit"_s)->text(), u"Velindo"_s);
    auto *type = dialog.findChild<QComboBox *>(u"typeCombo"_s);
    type->setCurrentText(u"Çıkış"_s);
    // Leaving the type box is what triggers the stamping. The event is sent directly, so the test
    // does not depend on real focus moving between widgets.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(type, &leave);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"exitTimeEdit"_s)->text(), u"10:00:00"_s);
    // The row came with an entry date of 7 March; changing it to an exit must empty that box.
    QCOMPARE(dialog.findChild<QLineEdit *>(u"entryDateEdit"_s)->text(), QString());

    dialog.findChild<RecordCommandBar *>()->saveButton()->click();
    QCOMPARE(dialogs.texts(), QStringList{u"Bilgileri Kayıt Edildi"_s});
    QCOMPARE(m_db->scalar(u"SELECT ILGILIKISIKOD FROM ISLEM WHERE SIRAKOD = 1"_s).toString(),
             u"1"_s);
    // The seeded row has no device, so this value was filled in on the way to the table.
    QCOMPARE(m_db->scalar(u"SELECT TUR1 FROM ISLEM WHERE SIRAKOD = 1"_s).toString(), u"Turnike 1"_s);
    // Neither a window nor an allowance is seeded, so the exit is refused, with the same text an
    // entry would get.
    QCOMPARE(m_db->scalar(u"SELECT ACIKLAMA FROM ISLEM WHERE SIRAKOD = 1"_s).toString(),
             u"Giriş Reddedildi"_s);
    QCOMPARE(m_db->scalar(u"SELECT BANKAAD FROM ISLEM WHERE SIRAKOD = 1"_s).toString(),
             u"Hesap Tanımsız"_s);
    // After "Kaydet" the first row of the list is current.
    QCOMPARE(dialog.logic().records().current(), 0);
    // The list runs from the highest number down, so the last row is number 1, the one just saved.
    dialog.findChild<RecordCommandBar *>()->lastButton()->click();
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(u"subjectView"_s)->toPlainText(),
             u"Geçiş Hakkı Yok"_s);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(u"resultView"_s)->toPlainText(),
             u"Giriş Reddedildi"_s);
    // The list marks the type and the result with icons.
    const QAbstractItemModel *list = dialog.findChild<QTableView *>(u"passageList"_s)->model();
    const int row = dialog.logic().records().current();
    // Column 2 holds the type and column 9 the result. Column 3 is checked as one that must stay
    // without an icon.
    QVERIFY(list->index(row, 2).data(Qt::DecorationRole).isValid());
    QVERIFY(list->index(row, 9).data(Qt::DecorationRole).isValid());
    QVERIFY(!list->index(row, 3).data(Qt::DecorationRole).isValid());
}

// The figures depend on the passage's date, so editing the date must refresh them without a new
// choice of person.
void TestManualPassageDialog::groupFollowsAnEditedDate()
{
    // The group is filled for a person with KONTOR "True"; for others it is emptied.
    QVERIFY(m_db->exec(u"UPDATE KART SET KONTOR = 'True' WHERE SIRA = 1"_s));
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, BASSAAT,"
                       " BITSAAT) VALUES (1, '2024-03-01', '2024-03-31', 'Sabah', 4, '08:00',"
                       " '12:00')"_s));
    ScriptedDialogs dialogs;
    FixedClock clock;
    ManualPassageDialog dialog(m_db->db(), dialogs, clock, QString());
    dialog.setPersonPicker([](QWidget *) { return qint64(1); });
    QVERIFY(dialog.start());
    dialog.show();
    // A new passage has to exist before "Ekle" can give it a person.
    dialog.findChild<RecordCommandBar *>()->newButton()->click();
    dialog.findChild<QPushButton *>(u"addPersonButton"_s)->click();
    auto *allowance = dialog.findChild<QLineEdit *>(u"allowanceEdit"_s);
    QCOMPARE(allowance->text(), u"4"_s);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"remainingEdit"_s)->text(), u"4"_s);
    auto *date = dialog.findChild<QLineEdit *>(u"dateEdit"_s);
    date->setText(u"07.04.2024"_s);
    // setText() does not emit editingFinished, which Qt sends on Enter or on leaving the field, so
    // the test emits it.
    emit date->editingFinished();
    // 7 April lies outside the allowance of 1 to 31 March. The allowance box goes empty, while the
    // remaining box shows "0" and not an empty text.
    QCOMPARE(allowance->text(), QString());
    QCOMPARE(dialog.findChild<QLineEdit *>(u"remainingEdit"_s)->text(), u"0"_s);
    QVERIFY(dialogs.texts().isEmpty());
}

// "Ekle" opens the person search; choosing by Enter there puts the operator on "İşlem Tipi",
// as choosing with the mouse does.
void TestManualPassageDialog::searchClosedByEnterLeavesFocusOnTheType()
{
    ScriptedDialogs dialogs;
    FixedClock clock;
    ManualPassageDialog dialog(m_db->db(), dialogs, clock, QString());
    QVERIFY(dialog.start());
    dialog.show();
    dialog.activateWindow();
    // The search must later become the active window in turn, so the dialog has to be active
    // first.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.findChild<RecordCommandBar *>()->newButton()->click();
    auto *add = dialog.findChild<QPushButton *>(u"addPersonButton"_s);
    bool chosen = false;
    // A std::function because the lambda has to name itself to be scheduled again. It captures by
    // reference, which holds as long as it runs before this function returns.
    std::function<void()> choose = [&] {
        auto *search = qobject_cast<PersonSearchDialog *>(QApplication::activeModalWidget());
        // The search may not be up or active yet when the timer fires, so it tries again every 10
        // ms until it is.
        if (!search || !search->isActiveWindow()) {
            QTimer::singleShot(10, &dialog, choose);
            return;
        }
        auto *list = search->findChild<QTableView *>(u"personList"_s);
        QTest::keyClicks(list, u"2"_s);
        QTest::keyClick(list, Qt::Key_Return);
        chosen = true;
    };
    // Scheduled before the key press: "Ekle" opens a modal search whose own event loop runs the
    // timer, and the key press does not return until that search is closed.
    QTimer::singleShot(10, &dialog, choose);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space); // the operator's key on "Ekle"
    // Shows that the search really opened and was answered, and was not skipped.
    QVERIFY(chosen);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"personEdit"_s)->text(), u"2"_s);
    // The screen's focus, which a window manager gives back with the window (offscreen has none).
    QTRY_COMPARE(dialog.focusWidget(),
                 static_cast<QWidget *>(dialog.findChild<QComboBox *>(u"typeCombo"_s)));
}

// The person's name beside the number and the verdict in the list are read whole.
void TestManualPassageDialog::listShowsItsTextsWhole()
{
    QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD,"
                       " ILGILIKISIAD, ACIKLAMA) VALUES (1, '2024-03-07', 'Giriş', 'Tuvalet Giriş',"
                       " '1', 'Ayşe Yılmaz', 'Giriş İzni Verildi Teşekkürler')"_s));
    ScriptedDialogs dialogs;
    FixedClock clock;
    ManualPassageDialog dialog(m_db->db(), dialogs, clock, QString());
    QVERIFY(dialog.start());
    dialog.show();
    // Widths are measured below, so the window must be laid out and on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *name = dialog.findChild<QLineEdit *>(u"personNameEdit"_s);
    QCOMPARE(name->text(), u"Ayşe Yılmaz"_s);
    QVERIFY2(name->width() > name->fontMetrics().horizontalAdvance(name->text()),
             qPrintable(QString::number(name->width())));
    auto *list = dialog.findChild<QTableView *>(u"passageList"_s);
    // Without wrapping the text stays on one line, so comparing the column's width with the length
    // of that line tells whether it fits.
    QVERIFY(!list->wordWrap());
    const int verdict = 9;
    const QString text = list->model()->index(0, verdict).data().toString();
    QCOMPARE(text, u"Giriş İzni Verildi Teşekkürler"_s);
    // Strictly wider than the text, since the cell needs some room for its margins as well.
    QVERIFY(list->columnWidth(verdict) > list->fontMetrics().horizontalAdvance(text));
}

// The typed "2" selects person 2 in all three rows; what differs is the way out. Only Enter
// returns the person's number, while 0 stands for no choice.
void TestManualPassageDialog::searchKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closingKey"); // 0: the close box
    QTest::addColumn<qint64>("result");
    QTest::newRow("Enter chooses") << u"2"_s << int(Qt::Key_Return) << qint64(2);
    QTest::newRow("Esc returns 0") << u"2"_s << int(Qt::Key_Escape) << qint64(0);
    QTest::newRow("the close box returns 0") << u"2"_s << 0 << qint64(0);
}

void TestManualPassageDialog::searchKeys()
{
    QFETCH(QString, typed);
    QFETCH(int, closingKey);
    QFETCH(qint64, result);
    ScriptedDialogs dialogs;
    PersonSearchDialog search(m_db->db(), dialogs);
    QVERIFY(search.start());
    search.show();
    auto *list = search.findChild<QTableView *>(u"personList"_s);
    // The keys go to the list, not to an input field; the label beside it shows what has been
    // typed so far.
    QTest::keyClicks(list, typed);
    auto *box = search.findChild<QLabel *>(u"searchText"_s);
    QCOMPARE(box->text(), typed);
    // The box reads as the typed text over the accessibility bus, labelled "Aranan Kayıt :".
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), typed);
    const QList<QLabel *> labels = search.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [box](const QLabel *l) {
        return l->text() == u"Aranan Kayıt :"_s && l->buddy() == box;
    }));
    // Person 2 is the second row. The selection is already there before closing, so a result of 0
    // after Esc or the close box means the selection was discarded.
    QCOMPARE(list->currentIndex().row(), 1);
    if (closingKey)
        QTest::keyClick(list, Qt::Key(closingKey));
    else
        search.close();
    QVERIFY(!search.isVisible());
    QCOMPARE(search.result(), result);
}

// Widgets need a QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(TestManualPassageDialog)
#include "tst_manualpassagedialog.moc"
