/*
 * Runs the real import screens against a fresh test database, with scripted dialogs answering the
 * password question and recording what the operator would be shown. A test builds a screen, fills
 * its boxes by typing, by setting text or from a file, and presses the start button when an import
 * is wanted. It then compares the recorded messages, the rows of KART and the state of the screen.
 * Since the recorder also holds the gate's own dialogs, tests clear it after the screen is made
 * and before the step whose messages they check.
 */
#include "AppSettings.h"
#include "DataModule.h"
#include "FixedClock.h"
#include "ImportFileMappingDialog.h"
#include "PersonnelCardImportDialog.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetImportDialog.h"
#include "TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The two import screens offscreen: the password gate, paste and import, and filling the boxes
// from a file with the columns remembered.
namespace {

// The closing message of a whole import.
QString completed(qsizetype saved, qsizetype alreadyThere = 0)
{
    // The first arg fills %1 and the second %2, so completed(0, 2) reports 0 saved and 2 already
    // there. The \r stands between the heading and the body, and the tests compare it literally.
    return u"Veri Aktarım Tamamlandı\r%1 personel kaydedildi; %2 satırın personeli zaten"
           " kayıtlıydı, ikinci kez kaydedilmedi."_s.arg(saved)
               .arg(alreadyThere);
}

} // namespace

// QtTest runs init and cleanup around every data row, so each row starts with its own database,
// data module and emptied dialog record.
class TestImportDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gate_data();
    void gate();
    void pasteAndImport_data();
    void pasteAndImport();
    void badLineIsNamed();
    void cardWithBlanks_data();
    void cardWithBlanks();
    void fileFillsBoxesAndIsRemembered();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();

private:
    // Answers the gate with the right password, so tests that are not about the gate start with an
    // open screen.
    std::unique_ptr<ImportBoxesDialog> create(ImportKind kind);
    bool importAll(ImportBoxesDialog &dialog);
    QString writeFile(const QString &name, const QByteArray &data);

    std::unique_ptr<TestDatabase> m_db;
    // Declared after m_db so that it is also destroyed before it, the same order cleanup uses.
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    // Screens get this fixed time instead of the real clock, which keeps results independent of
    // the day the tests run.
    FixedClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(9, 0))};
};

void TestImportDialogs::init()
{
    m_db = std::make_unique<TestDatabase>();
    // A failed check here makes QtTest skip the test function, so no test runs on a database that
    // was not created.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    // Set after open and before a screen exists, so the imports run with institution 1 as the
    // active one.
    m_dm->session().activeInstitutionCode = u"1"_s;
    m_dialogs.clear();
}

void TestImportDialogs::cleanup()
{
    // The data module works on the database's settings, so it has to go before the database
    // itself.
    m_dm.reset();
    m_db.reset();
}

std::unique_ptr<ImportBoxesDialog> TestImportDialogs::create(ImportKind kind)
{
    // The answer must be in place before makeScreen, because the password is asked while the
    // screen is being made.
    m_dialogs.answerInput(u"35723572"_s);
    if (kind == ImportKind::PersonnelAndCards)
        return ImportBoxesDialog::makeScreen<PersonnelCardImportDialog>(*m_dm, m_dialogs, m_clock,
                                                                        {}, nullptr);
    return ImportBoxesDialog::makeScreen<SpreadsheetImportDialog>(*m_dm, m_dialogs, m_clock, {},
                                                                  nullptr);
}

bool TestImportDialogs::importAll(ImportBoxesDialog &dialog)
{
    // The spy has to be connected before the click: an import that finishes inside the click would
    // otherwise go unseen.
    QSignalSpy finished(&dialog, &ImportBoxesDialog::importFinished);
    dialog.findChild<QPushButton *>(u"startButton"_s)->click();
    // QSignalSpy::wait reports new emissions only. Without the isEmpty test, an import already
    // finished by the click would wait out the full 60 seconds and count as failed. False means no
    // end within that time.
    return !finished.isEmpty() || finished.wait(60000);
}

QString TestImportDialogs::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = m_db->folder() + u'/' + name;
    QFile file(path);
    // The path comes back only if every byte was written; an empty string tells the caller that
    // the file could not be made.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() ? path : QString();
}

void TestImportDialogs::gate_data()
{
    QTest::addColumn<int>("kind");
    // An optional without a value stands for a cancelled question, which is different from an
    // entered empty text.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("opens");
    for (const auto kind : {ImportKind::PersonnelAndCards, ImportKind::Spreadsheet}) {
        const char *name = kind == ImportKind::Spreadsheet ? "spreadsheet" : "cards";
        QTest::addRow("%s, right password", name)
            << int(kind) << std::optional<QString>(u"35723572"_s) << true;
        // The entry is compared exactly: the right digits followed by one blank are refused, not
        // trimmed.
        QTest::addRow("%s, trailing blank", name)
            << int(kind) << std::optional<QString>(u"35723572 "_s) << false;
        QTest::addRow("%s, cancelled", name) << int(kind) << std::optional<QString>() << false;
    }
}

// The password is asked when the screen is made; a wrong answer ends the program silently.
void TestImportDialogs::gate()
{
    QFETCH(int, kind);
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, opens);
    // The answer is scripted here rather than through create, which would always give the right
    // password.
    m_dialogs.answerInput(answer);
    std::unique_ptr<ImportBoxesDialog> dialog;
    if (ImportKind(kind) == ImportKind::PersonnelAndCards)
        dialog = ImportBoxesDialog::makeScreen<PersonnelCardImportDialog>(*m_dm, m_dialogs, m_clock,
                                                                          {}, nullptr);
    else
        dialog = ImportBoxesDialog::makeScreen<SpreadsheetImportDialog>(*m_dm, m_dialogs, m_clock,
                                                                        {}, nullptr);
    // A refused gate yields a null pointer instead of a screen, and the two outcomes exclude each
    // other: either a screen exists or the program was ended.
    QCOMPARE(bool(dialog), opens);
    QCOMPARE(m_dialogs.programEnded(), !opens);
    QCOMPARE(m_dialogs.shown().first().title, u"Programa Giriş"_s);
    QCOMPARE(m_dialogs.shown().first().text, u"Data Alma Modülüne girmek için şifreyi Giriniz:"_s);
    QVERIFY(m_dialogs.shown().first().masked);
    if (!opens) {
        // The question is the sole dialog recorded; a second entry would mean the refusal was
        // announced.
        QCOMPARE(m_dialogs.shown().size(), 1);
        return;
    }
    QCOMPARE(m_dialogs.shown().at(1).title, u"Tebrikler"_s);
    QCOMPARE(m_dialogs.shown().at(1).text,
             u"Data Alma Modülüne Girişiniz Onaylandı.Tebrikler ..!"_s);
    // Every box is found by its caption.
    for (const ImportBoxSpec &spec : ImportBoxes::of(ImportKind(kind))) {
        QPlainTextEdit *box = dialog->box(spec.box);
        QVERIFY(box);
        QCOMPARE(box->accessibleName(), spec.caption);
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        // Buddy and text must match on the same label. A right caption attached to another box, or
        // a buddy with the wrong text, fails the check.
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *l) {
            return l->buddy() == box && l->text() == spec.caption;
        }));
    }
}

void TestImportDialogs::pasteAndImport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("names");
    QTest::addColumn<int>("persons");
    QTest::addColumn<bool>("closes");
    // This list ends with a line break and the spreadsheet one does not, yet both mean two
    // persons: a final break ends a line and does not start another.
    QTest::newRow("cards") << int(ImportKind::PersonnelAndCards) << u"Ali\nVeli\n"_s << 2 << true;
    QTest::newRow("cards, empty name box")
        << int(ImportKind::PersonnelAndCards) << QString() << 0 << true;
    QTest::newRow("spreadsheet") << int(ImportKind::Spreadsheet) << u"Ali\nVeli"_s << 2 << false;
    QTest::newRow("spreadsheet, empty name box")
        << int(ImportKind::Spreadsheet) << QString() << 0 << false;
}

// The closing message comes even when nothing was to import; the card import then closes.
void TestImportDialogs::pasteAndImport()
{
    QFETCH(int, kind);
    QFETCH(QString, names);
    QFETCH(int, persons);
    QFETCH(bool, closes);
    const auto dialog = create(ImportKind(kind));
    QVERIFY(dialog);
    // Shown first because the last check reads isVisible, which would be false for a screen that
    // was never shown, closed or not.
    dialog->show();
    m_dialogs.clear();
    // Counts lines as the import does: "Ali\nVeli\n" has two breaks and ends with one, giving 2;
    // "Ali\nVeli" has one break plus the open last line, also 2; an empty text gives 0.
    const qsizetype lines = names.count(u'\n') + (names.endsWith(u'\n') || names.isEmpty() ? 0 : 1);
    // The other boxes get as many empty lines as there are names, so that the boxes agree in
    // length.
    for (const ImportBoxSpec &spec : ImportBoxes::of(ImportKind(kind)))
        dialog->box(spec.box)->setPlainText(QString(lines, u'\n'));
    dialog->box(ImportBox::FirstName)->clear();
    // The names are typed key by key, with a carriage return as the Enter key. The replacement
    // works on a copy, so names keeps its line feeds for the comparison that follows.
    QTest::keyClicks(dialog->box(ImportBox::FirstName), QString(names).replace(u'\n', u'\r'));
    QCOMPARE(dialog->box(ImportBox::FirstName)->toPlainText(), names);
    QVERIFY(importAll(*dialog));
    QCOMPARE(m_dialogs.texts(), QStringList{completed(persons)});
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), persons);
    QCOMPARE(dialog->isVisible(), !closes);
}

void TestImportDialogs::badLineIsNamed()
{
    const auto dialog = create(ImportKind::Spreadsheet);
    QVERIFY(dialog);
    dialog->show();
    m_dialogs.clear();
    for (const ImportBoxSpec &spec : ImportBoxes::of(ImportKind::Spreadsheet))
        dialog->box(spec.box)->setPlainText(u"\n\n"_s);
    dialog->box(ImportBox::FirstName)->setPlainText(u"Ali\nVeli"_s);
    dialog->box(ImportBox::StartDate)->setPlainText(u"01.01.2026\n1 Ocak"_s);
    QVERIFY(importAll(*dialog));
    QCOMPARE(m_dialogs.texts(),
             QStringList{u"2. satır, \"Başlangıç Tarihi\" kutusu: \"1 Ocak\" geçerli bir tarih"
                         " değil; tarihi gg.aa.yyyy biçiminde yazınız.\r1 personel kaydedildi; bu"
                         " satır ve sonrakiler kaydedilmedi."_s});
    // Ali stays saved although Veli's line failed: the lines before the faulty one are not taken
    // back.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 1);
    QVERIFY(dialog->isVisible());
    // The boxes must be editable again after the stop, so the operator can correct the line in
    // place.
    QVERIFY(!dialog->box(ImportBox::FirstName)->isReadOnly());
}

void TestImportDialogs::cardWithBlanks_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("persons");
    // A spreadsheet's thousands separator arrives as a non-breaking space; then every blank goes.
    QTest::newRow("non-breaking space") << u"1 234\u00A0567"_s << 1;
    // The same digits as the row above, but with plain blanks alone: this text is not read as a
    // card number and no person is saved.
    QTest::newRow("blanks only") << u"1 234 567"_s << 0;
}

// The card box is read as pasted: the box's plain text would make a blank of the
// non-breaking space, and the number would not be read.
void TestImportDialogs::cardWithBlanks()
{
    QFETCH(QString, card);
    QFETCH(int, persons);
    const auto dialog = create(ImportKind::PersonnelAndCards);
    QVERIFY(dialog);
    dialog->show();
    m_dialogs.clear();
    dialog->box(ImportBox::FirstName)->setPlainText(u"Ali"_s);
    for (const ImportBox box :
         {ImportBox::RegistrationNo, ImportBox::Department, ImportBox::LastName})
        dialog->box(box)->setPlainText(u"\n"_s);
    dialog->box(ImportBox::CardSerial)->insertPlainText(card);
    QVERIFY(importAll(*dialog));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), persons);
    if (persons == 0)
        return;
    QCOMPARE(m_dialogs.texts(), QStringList{completed(1)});
    // The note field keeps the text exactly as it was pasted, blanks and non-breaking space
    // included.
    QCOMPARE(m_db->scalar(u"SELECT OZELNOT5 FROM KART"_s).toString(), card);
}

// The operator picks the columns the captions do not name; the next file of the same layout
// gets them again.
void TestImportDialogs::fileFillsBoxesAndIsRemembered()
{
    const QString path = writeFile(u"people.csv"_s, "Ad;Aile Adı;Kart\nAli;Kaya;7\nVeli;;8\n");
    QVERIFY(!path.isEmpty());
    QStringList offered;
    // The runner outlives this call inside the dialog, so it copies choose and refers only to
    // offered, which lives as long as the test.
    const auto pick = [&](ImportBoxesDialog &dialog, bool choose) {
        dialog.setMappingRunner([&offered, choose](ImportFileMappingDialog &mapping) {
            offered.clear();
            // The choices are recorded before any is changed, so offered holds what the dialog
            // proposed by itself.
            for (ImportBox box : {ImportBox::FirstName, ImportBox::LastName, ImportBox::CardNo})
                offered << mapping.chooser(box)->currentText();
            if (choose) {
                // Index 0 leaves the box empty, so column A is index 1, B is 2 and C is 3.
                mapping.chooser(ImportBox::FirstName)->setCurrentIndex(1);
                mapping.chooser(ImportBox::LastName)->setCurrentIndex(2);
                mapping.chooser(ImportBox::CardNo)->setCurrentIndex(3);
            }
            return true;
        });
        dialog.setFilePicker([path](QWidget *) { return path; });
        dialog.findChild<QPushButton *>(u"fileButton"_s)->click();
    };

    const auto first = create(ImportKind::Spreadsheet);
    QVERIFY(first);
    pick(*first, true);
    QCOMPARE(offered, (QStringList{u"(boş bırak)"_s, u"(boş bırak)"_s, u"(boş bırak)"_s}));
    QCOMPARE(first->box(ImportBox::FirstName)->toPlainText(), u"Ali\nVeli"_s);
    // A final empty value needs a break of its own to count as a line. "Kaya" and an empty surname
    // give "Kaya\n\n", two lines, matching the two in "Ali\nVeli".
    QCOMPARE(first->box(ImportBox::LastName)->toPlainText(), u"Kaya\n\n"_s);
    QCOMPARE(first->box(ImportBox::Email)->toPlainText(), u"\n\n"_s);
    m_dialogs.clear();
    QVERIFY(importAll(*first));
    QCOMPARE(m_dialogs.texts(), QStringList{completed(2)});
    // Joining with NULL gives NULL, and LIST skips NULLs, so without COALESCE Veli would vanish
    // from the result. The "-" also proves that the empty surname was stored as NULL.
    QCOMPARE(m_db->scalar(u"SELECT LIST(KARTNO || ADI || COALESCE(SOYADI, '-'), ',') FROM KART"_s)
                 .toString(),
             u"7AliKaya,8Veli-"_s);
    // The same lines again find their persons by their numbers: nothing is saved twice.
    m_dialogs.clear();
    QVERIFY(importAll(*first));
    QCOMPARE(m_dialogs.texts(), QStringList{completed(0, 2)});
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 2);

    // Read through a new settings object, so the value must have reached the file. What is
    // remembered is the column's heading, not its letter.
    AppSettings again(m_db->settingsFile());
    QCOMPARE(again.value(u"SpreadsheetImport/lastName"_s).toString(), u"Aile Adı"_s);
    const auto second = create(ImportKind::Spreadsheet);
    pick(*second, false);
    QCOMPARE(offered, (QStringList{u"A: Ad"_s, u"B: Aile Adı"_s, u"C: Kart"_s}));
}

void TestImportDialogs::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("mapped"); // the columns were offered before the refusal
    QTest::addColumn<QString>("message");
    // Semicolon text under an .xlsx name fails before there are columns to offer, so the mapping
    // is never asked.
    QTest::newRow("not a spreadsheet")
        << u"people.xlsx"_s << QByteArray("Ad;Soyad\nAli;Kaya\n") << false
        << u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil."_s;
    // The headings equal the box captions, but no row has a surname. Row 1 is the heading, so the
    // message names B2 as the first empty cell.
    QTest::newRow("a column read as nothing")
        << u"people.csv"_s << QByteArray("Personel Ad;Personel SoyAd\nAli;\nVeli;\n") << true
        << u"\"Personel SoyAd\" kutusunun sütunundan (B) hiçbir değer okunamadı: B2 hücresi ve"
           " altındakiler boş. Sütun gerçekten boşsa onu dosyadan çıkarınız ya da boş bırakınız."
           " Dosyadan hiçbir personel kaydedilmedi."_s;
}

void TestImportDialogs::unreadableFileChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, mapped);
    QFETCH(QString, message);
    const QString path = writeFile(name, data);
    const auto dialog = create(ImportKind::PersonnelAndCards);
    QVERIFY(dialog);
    dialog->box(ImportBox::FirstName)->setPlainText(u"Eski"_s);
    m_dialogs.clear();
    bool asked = false;
    // The assignment yields true, so the runner notes that it was asked and accepts the proposed
    // columns in one step.
    dialog->setMappingRunner([&asked](ImportFileMappingDialog &) { return asked = true; });
    dialog->fillFromFile(path);
    QCOMPARE(asked, mapped);
    QCOMPARE(m_dialogs.texts(), QStringList{message});
    // The earlier text survives, even where the mapping had been accepted: a refusal comes before
    // any box is overwritten.
    QCOMPARE(dialog->box(ImportBox::FirstName)->toPlainText(), u"Eski"_s);
}

// The screens are widgets, so the test needs the full QApplication that this macro creates.
QTEST_MAIN(TestImportDialogs)
#include "tst_importdialogs.moc"
