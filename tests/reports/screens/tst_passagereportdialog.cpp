/*
 * Drives the passage report screen against a filled test database, with scripted message boxes and
 * a clock that stands still. One test checks which inputs appear, with what defaults and captions,
 * for three report kinds. Another makes a report and catches it through a callback instead of a
 * preview, and the last enters a bad number and expects a message and no report. The session's
 * report kind and institution are set before the dialog is built.
 */
#include "Clock.h"
#include "DataModule.h"
#include "PassageReportDialog.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Shared by the clock and the inserted entry, so the dialog's default dates cover that entry
// whatever day the test runs.
const QDate today(2026, 3, 5);

class FixedClock : public Clock
{
public:
    // The :: is needed: inside the class, plain today names this member function, not the
    // constant.
    QDate today() const override { return ::today; }
    QDateTime now() const override { return QDateTime(::today, QTime(12, 0)); }
};

// One allowed entry today and a department to pick; two institutions, the second signed in.
bool fill(TestDatabase &db)
{
    // HARCANAN starts at -1 and FIYAT at 2, so a test can tell whether making a report has written
    // to the entry. The DURUM row is there to be seen disappearing when the dialog opens. The
    // chain stops at the first statement that fails.
    return db.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD, "
                   "ILGILIKISIAD, PARMAKIZINO, GELISSAAT, DEPARTMAN, FIYAT, HARCANAN) "
                   "VALUES (1, ?, 'Giriş', 'Giriş İzni Verildi Teşekkürler', '7', 'Ayşe Kaya', "
                   "'107', '08:00:00', 'Üretim', 2, -1)"_s,
                   {today})
           && db.exec(u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (1, 'Üretim')"_s)
           && db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'BİRİNCİ')"_s)
           && db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (2, 'İKİNCİ')"_s)
           && db.exec(u"INSERT INTO DURUM (PARMAKNO, ACIKLAMA) VALUES (999, 'eski')"_s);
}

// The caption an input is known by: its own accessible name, or else its buddy label's text.
QString labelOf(const QDialog &dialog, const QWidget *input)
{
    // An accessible name wins over a buddy label. An input with neither gives an empty string,
    // which matches no expected caption.
    if (!input->accessibleName().isEmpty())
        return input->accessibleName();
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->buddy() == input)
            return label->text();
    }
    return {};
}

} // namespace

class TestPassageReportDialog : public QObject
{
    Q_OBJECT
private slots:
    void fieldsAndDefaults_data();
    void fieldsAndDefaults();
    void reportOfTheChosenFields();
    void personnelNumberNotANumber();
};

void TestPassageReportDialog::fieldsAndDefaults_data()
{
    // Of the three kinds only 10 changes the inputs: one date in place of a from/to pair.
    QTest::addColumn<int>("kind");
    QTest::addRow("list") << 0;
    QTest::addRow("by department") << 3;
    QTest::addRow("daily entry/exit list") << 10;
}

void TestPassageReportDialog::fieldsAndDefaults()
{
    QFETCH(int, kind);
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    dm.session().reportKind = kind;
    ScriptedDialogs dialogs;
    FixedClock clock;
    PassageReportDialog dialog(dm, dialogs, clock);

    QCOMPARE(dialog.windowTitle(), u"Personel Geçiş Raporları"_s);
    // Opening empties the scratch table of the daily list.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM DURUM"_s).toInt(), 0);
    const bool daily = kind == 10;
    for (const char *name : {"fromDateEdit", "toDateEdit", "dateEdit"}) {
        auto *edit = dialog.findChild<QDateEdit *>(QString::fromLatin1(name));
        QVERIFY(edit);
        QCOMPARE(edit->date(), today);
        // Reads as "hidden exactly when it does not belong to this kind". For kind 10 dateEdit
        // gives true != true, so it must be shown, and fromDateEdit gives true != false, so it
        // must be hidden. isHidden works here although the dialog is never shown; isVisible would
        // be false for every input.
        QCOMPARE(edit->isHidden(), daily != (QByteArray(name) == "dateEdit"));
    }
    QCOMPARE(dialog.findChild<QTimeEdit *>(u"fromTimeEdit"_s)->time(), QTime(6, 0));
    QCOMPARE(dialog.findChild<QTimeEdit *>(u"toTimeEdit"_s)->time(), QTime(23, 59));
    auto *order = dialog.findChild<QComboBox *>(u"orderCombo"_s);
    QCOMPARE(order->count(), 7);
    QCOMPARE(order->currentText(), u"Tarih Saatine Göre Sırala"_s);
    auto *outcome = dialog.findChild<QComboBox *>(u"outcomeCombo"_s);
    QCOMPARE(outcome->currentText(), QString());
    QCOMPARE(outcome->count(), 3);
    auto *department = dialog.findChild<QComboBox *>(u"departmentCombo"_s);
    QCOMPARE(department->currentText(), QString());
    // Above 0 rules out both -1, not found, and the first place in the list.
    QVERIFY(department->findText(u"Üretim"_s) > 0);
    QVERIFY(dialog.findChild<QPushButton *>(u"reportButton"_s));
    QVERIFY(dialog.findChild<QPushButton *>(u"cancelButton"_s));
    QCOMPARE(dialog.filter().kind, kind);

    // Every input shown is known by its row's label; a range's second end as "… (bitiş)", so
    // a screen reader tells the ends apart.
    const QList<std::pair<QString, QString>> labels
        = {{u"fromDateEdit"_s, u"Geçiş Tarihi"_s},
           {u"toDateEdit"_s, u"Geçiş Tarihi (bitiş)"_s},
           {u"dateEdit"_s, u"Geçiş Tarihi"_s},
           {u"fromTimeEdit"_s, u"Geçiş Saati"_s},
           {u"toTimeEdit"_s, u"Geçiş Saati (bitiş)"_s},
           {u"firstPersonnelNoEdit"_s, u"Personel No"_s},
           {u"lastPersonnelNoEdit"_s, u"Personel No (bitiş)"_s},
           {u"nameEdit"_s, u"Adı Soyadı"_s},
           {u"titleEdit"_s, u"Ünvanı"_s},
           {u"companyCombo"_s, u"Şirketi"_s},
           {u"departmentCombo"_s, u"Departmanı"_s},
           {u"sectionCombo"_s, u"Bölümü"_s},
           {u"groupCombo"_s, u"Grubu"_s},
           {u"accountCombo"_s, u"Hesap Adı"_s},
           {u"outcomeCombo"_s, u"Geçiş Açıklama"_s},
           {u"orderCombo"_s, u"Sıralama Şekli"_s}};
    int shownInputs = 0;
    for (const auto &[name, label] : labels) {
        const auto *input = dialog.findChild<QWidget *>(name);
        QVERIFY2(input, qPrintable(name));
        // Hidden inputs must exist but are not checked for a caption.
        if (input->isHidden())
            continue;
        ++shownInputs;
        QCOMPARE(labelOf(dialog, input), label);
    }
    // Of the 16 inputs listed, the daily kind hides the two range dates, leaving 14; the others
    // hide the single date, leaving 15.
    QCOMPARE(shownInputs, daily ? 14 : 15);
    QVERIFY(dialogs.shown().isEmpty());
}

void TestPassageReportDialog::reportOfTheChosenFields()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    dm.session().reportKind = 3;
    // Picks the institution whose name is expected as the first heading line, İKİNCİ rather than
    // BİRİNCİ.
    dm.session().activeInstitutionCode = u"2"_s;
    ScriptedDialogs dialogs;
    FixedClock clock;
    QList<PreparedReport> shown;
    // The callback receives the finished report, so the test can count and inspect reports without
    // opening a preview.
    PassageReportDialog dialog(dm, dialogs, clock, nullptr,
                               [&](const PreparedReport &report) { shown << report; });
    auto *department = dialog.findChild<QComboBox *>(u"departmentCombo"_s);
    department->setCurrentIndex(department->findText(u"Üretim"_s));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The window paints while the report is made; a click on "Rapor Al" or "Vazgeç" meanwhile
    // starts no second report and does not close the screen under it.
    auto *make = dialog.findChild<QPushButton *>(u"reportButton"_s);
    auto *cancel = dialog.findChild<QPushButton *>(u"cancelButton"_s);
    QSignalSpy cancels(cancel, &QPushButton::clicked);
    int ticksWhileMaking = 0;
    QTimer during;
    // A zero interval fires on every turn of the event loop. Between start and stop nothing here
    // runs the loop, so a tick can only come from events handled inside make->click().
    during.setInterval(0);
    connect(&during, &QTimer::timeout, &dialog, [&] {
        // Once the report has been delivered, further ticks neither click nor count, so only
        // clicks made during the work are tested.
        if (!shown.isEmpty())
            return;
        ++ticksWhileMaking;
        QTest::mouseClick(make, Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    during.start();
    // Returns only when the report is done, so the results can be checked straight after.
    make->click();
    during.stop();
    // Without a single tick no button was clicked meanwhile, and the next checks would pass
    // without proving anything.
    QVERIFY(ticksWhileMaking > 0);
    // The spy counts clicked signals, so the mouse presses on the button must not get through at
    // all.
    QCOMPARE(cancels.size(), 0);
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().rowCount, 1);
    QCOMPARE(shown.first().heading.first(), u"İKİNCİ"_s);
    QVERIFY(shown.first().heading.contains(u"DEPARTMAN ADINA GÖRE"_s));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Making the report has replaced the -1 with 2, the entry's FIYAT.
    QCOMPARE(db.scalar(u"SELECT HARCANAN FROM ISLEM"_s).toDouble(), 2.0);
}

void TestPassageReportDialog::personnelNumberNotANumber()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fill(db));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    FixedClock clock;
    int shown = 0;
    PassageReportDialog dialog(dm, dialogs, clock, nullptr,
                               [&](const PreparedReport &) { ++shown; });
    // Only the second end of the range is wrong, yet the message names the field by the row's
    // caption, without "(bitiş)".
    dialog.findChild<QLineEdit *>(u"lastPersonnelNoEdit"_s)->setText(u"on iki"_s);

    dialog.findChild<QPushButton *>(u"reportButton"_s)->click();
    QCOMPARE(dialogs.texts(), QStringList{u"\"Personel No\" bir sayı olmalıdır: \"on iki\"."_s});
    QCOMPARE(shown, 0);
    // Still the inserted value: the number is checked before anything is written to the entries.
    QCOMPARE(db.scalar(u"SELECT HARCANAN FROM ISLEM"_s).toDouble(), -1.0);
    QCOMPARE(dialog.result(), 0); // the screen stays open for a correction
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TestPassageReportDialog)
#include "tst_passagereportdialog.moc"
