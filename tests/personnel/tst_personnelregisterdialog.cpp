/*
 * Works PersonnelRegisterDialog as an operator would, finding its widgets by object name, typing,
 * clicking and then comparing what is on the screen, in the database and in the recorded messages.
 * init() gives the tests the same staff and one company, "Velindo", and open() builds a dialog on
 * them. Steps that would wait for a person, such as choosing a file, are replaced through the
 * dialog's setters or answered by a timer from within the modal loop. The object names, accessible
 * names and captions compared here are the ones screen readers and desktop test tools rely on, so
 * renaming a widget means changing these tests.
 */
#include "Clock.h"
#include "EmulatorHost.h"
#include "ListItemNames.h"
#include "NetworkSmackBioTerminal.h"
#include "PersonnelFixture.h"
#include "PersonnelRegister.h"
#include "PersonnelRegisterDialog.h"
#include "RecordScreen.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {
// Fixes the day to which new allowance rows are dated. now() is left to the base class, as the
// comparisons here use dates alone.
class FixedClock : public Clock
{
public:
    QDate today() const override { return QDate(2026, 3, 14); }
};
} // namespace

// As private slots, the tests run in the order of declaration, with init() and cleanup() around
// each test and each data row. A failed check leaves the current test, and the next one starts
// from a new database.
class TestPersonnelRegisterDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void commandBarInItsOrder();
    void everyButtonIsNamedByItsCaption();
    void quickSearchNarrowsAndChooses();
    void savesWhatWasTypedAndRefusesBadInput();
    void accountChoiceFillsTheRow();
    void allowanceWithoutAccountKeepsNoCount();
    void photoFromTheFileDialog();
    void passagesShowWithIcons();
    void addButtonsOpenTheDefinitionsAndReadTheListAgain();
    void emptyRegisterOpensEmpty();
    void defineWritesTheTypedCard();
    void addOpensTheDefinitionScreen();
    void photoThroughTheClipboard();
    void reportEntriesOpenTheListsByKind();
    void personReportOnlyWithItsOpener();
    void pickListEntriesAreListItems_data();
    void pickListEntriesAreListItems();

private:
    // Looks through the whole tree below parent, so a widget inside nested layouts or group boxes
    // is found. The type counts as well as the name: a wrong T finds nothing. It then returns null
    // after printing the name, and most callers use the result at once, so that warning is the
    // clue to a crash that follows.
    template<typename T>
    T *child(QWidget *parent, const QString &name)
    {
        T *found = parent->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    // Factories left empty: a dialog opened this way has no terminal client to write a card with,
    // which defineWritesTheTypedCard() supplies itself. The caller owns the dialog, and it goes
    // out of scope before cleanup() drops the database under it.
    std::unique_ptr<PersonnelRegisterDialog> open()
    {
        return std::make_unique<PersonnelRegisterDialog>(m_db->db(), m_dialogs, m_clock,
                                                         TerminalFactories{});
    }

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock;
};

void TestPersonnelRegisterDialog::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(PersonnelFixture::addStaff(*m_db));
    // The one defined company. "Çelik İş", which a person of the staff has, is left undefined on
    // purpose; the saving test depends on that.
    QVERIFY(m_db->exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (1, 'Velindo')"_s));
    // The dialogs object outlives the tests, so messages of the previous one would otherwise be
    // counted in this one.
    m_dialogs.clear();
}

void TestPersonnelRegisterDialog::cleanup()
{
    m_db.reset();
}

void TestPersonnelRegisterDialog::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    // Pairs of the accessible name and the object name. A new input on the screen belongs in this
    // list, since the test knows of no others.
    const QList<std::pair<QString, QString>> inputs{
        {u"Arama"_s, u"searchEdit"_s},
        {u"Par./Kart No"_s, u"cardNoEdit"_s},
        {u"Adı/Soyadı"_s, u"firstNameEdit"_s},
        {u"Soyadı"_s, u"surnameEdit"_s},
        {u"Kart No Tanım"_s, u"cardDefinitionEdit"_s},
        {u"Şirket"_s, u"companyCombo"_s},
        {u"Departman"_s, u"departmentCombo"_s},
        {u"Bölüm"_s, u"sectionCombo"_s},
        {u"Grubu"_s, u"groupCombo"_s},
        {u"Başl. Tarihi"_s, u"startDateEdit"_s},
        {u"Bit. Tarihi"_s, u"endDateEdit"_s},
        {u"Adresi"_s, u"addressEdit"_s},
        {u"İlçe / İl"_s, u"districtEdit"_s},
        {u"İl"_s, u"cityEdit"_s},
        {u"İletişim Tel"_s, u"phoneEdit"_s},
        {u"Cep Tel"_s, u"mobileEdit"_s},
        {u"E-Mail"_s, u"emailEdit"_s},
        {u"Yak. Ad Soyad"_s, u"relativeNameEdit"_s},
        {u"Yakını Tel"_s, u"relativePhoneEdit"_s},
        {u"Seri"_s, u"seriesEdit"_s},
        {u"No"_s, u"identityNoEdit"_s},
        {u"TC Kimlik No"_s, u"nationalIdEdit"_s},
        {u"Doğum Tarihi"_s, u"birthDateEdit"_s},
        {u"Medeni Hali"_s, u"maritalCombo"_s},
        {u"Veriliş Nedeni"_s, u"issueReasonCombo"_s},
        {u"Veriliş Tarihi"_s, u"issueDateEdit"_s},
        {u"Özel Notlar"_s, u"notesEdit"_s},
        {u"Tarihinden"_s, u"allowanceFromEdit"_s},
        {u"Tarihine"_s, u"allowanceToEdit"_s},
        {u"Hesap Tipi"_s, u"accountCombo"_s},
        {u"Başlangıç Saat"_s, u"allowanceStartEdit"_s},
        {u"Bitiş Saati"_s, u"allowanceEndEdit"_s},
        {u"Giriş Sayısı"_s, u"allowanceCountEdit"_s},
    };
    // The object name serves as the row's tag, so a failure names the widget concerned.
    for (const auto &[label, name] : inputs)
        QTest::newRow(qPrintable(name)) << label << name;
}

void TestPersonnelRegisterDialog::everyControlIsNamed()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    auto dialog = open();
    QCOMPARE(dialog->windowTitle(), u"Personel Kayıt Ekranı  "_s);
    // Asked for as a plain QWidget because the inputs are line edits, combo boxes and text fields
    // alike; the combo boxes are cast further down.
    QWidget *input = child<QWidget>(dialog.get(), name);
    QVERIFY(input);
    QCOMPARE(input->accessibleName(), label);
    // Where a label shows, it is the input's buddy.
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    // Text and buddy have to match on the same label: a label with the right words that points to
    // another input does not count.
    const bool labelled = std::any_of(labels.begin(), labels.end(), [&](QLabel *l) {
        return l->text() == label && l->buddy() == input;
    });
    // These three have no label of their own with that text. The surname and the city share a
    // row's label with the field before them, "Adı/Soyadı" and "İlçe / İl", whose buddy is the
    // first of the two. Their accessible names are checked all the same.
    if (name != u"surnameEdit"_s && name != u"cityEdit"_s && name != u"notesEdit"_s)
        QVERIFY2(labelled, qPrintable(label));
    // The choice lists hold what the register offers.
    if (name == u"maritalCombo"_s)
        QCOMPARE(qobject_cast<QComboBox *>(input)->count(), 3);
    // Entries are counted from 0, so this is the sixth reason and, below, the third account. Their
    // places matter here, not just their presence.
    if (name == u"issueReasonCombo"_s)
        QCOMPARE(qobject_cast<QComboBox *>(input)->itemText(5), u"Yenileme"_s);
    if (name == u"accountCombo"_s)
        QCOMPARE(qobject_cast<QComboBox *>(input)->itemText(2), u"Öğle"_s);
}

void TestPersonnelRegisterDialog::commandBarInItsOrder()
{
    auto dialog = open();
    QWidget *bar = child<QWidget>(dialog.get(), u"commandBar"_s);
    QVERIFY(bar);
    QCOMPARE(bar->accessibleName(), u"İşlem Çubuğu"_s);
    QStringList captions;
    // Takes push buttons and tool buttons together in the order the bar holds them, so a button
    // added or moved shows up in the comparison.
    for (QAbstractButton *b : bar->findChildren<QAbstractButton *>())
        captions.append(b->text());
    QCOMPARE(captions, (QStringList{u"İlk Kayıt"_s, u"Önceki kayıt"_s, u"Sonraki Kayıt"_s,
                                    u"Son Kayıt"_s, u"Yeni"_s, u"Bilgileri Kaydet"_s,
                                    u"Kayıt Sil"_s, u"Raporlar {Dökümler}"_s, u"Kapat"_s}));
    // "Yeni" is on the bar but cannot be pressed, as persons come in by another way. The reports
    // button is off until a list opener is set, though its menu has its six entries from the
    // start.
    QVERIFY(!child<QPushButton>(bar, u"newButton"_s)->isEnabled());
    QVERIFY(!child<QToolButton>(bar, u"reportsButton"_s)->isEnabled());
    QCOMPARE(child<QToolButton>(bar, u"reportsButton"_s)->menu()->actions().size(), 6);

    auto *name = child<QLabel>(dialog.get(), u"personNameLabel"_s);
    QCOMPARE(name->text(), u"Ayşe Yılmaz"_s);
    child<QPushButton>(bar, u"lastButton"_s)->click();
    QCOMPARE(name->text(), u"Zeynep Öztürk"_s);
    child<QPushButton>(bar, u"priorButton"_s)->click();
    QCOMPARE(name->text(), u"Işıl Şahin"_s);
    // The step back from Zeynep leads to Işıl, person 4. siraEdit shows the record's SIRA, not the
    // card number.
    QCOMPARE(child<QLineEdit>(dialog.get(), u"siraEdit"_s)->text(), u"4"_s);
    // The title follows the name as it is typed.
    auto *first = child<QLineEdit>(dialog.get(), u"firstNameEdit"_s);
    first->setFocus();
    first->selectAll();
    // Typed key by key so that the line edit's own editing signals fire, while the surname below
    // is set in one go; the title has to follow both ways.
    QTest::keyClicks(first, u"Ipek"_s);
    QCOMPARE(name->text(), u"Ipek Şahin"_s);
    child<QLineEdit>(dialog.get(), u"surnameEdit"_s)->setText(u"Şen"_s);
    QCOMPARE(name->text(), u"Ipek Şen"_s);
    // Enter moves on as Tab does.
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(!first->hasFocus());
    // The edited name is not saved, and the dialog is closed with the edit pending; nothing so far
    // was to ask or tell the operator anything.
    QVERIFY(m_dialogs.shown().isEmpty());
}

// Screen readers and test tools find a button by the caption it shows.
void TestPersonnelRegisterDialog::everyButtonIsNamedByItsCaption()
{
    auto dialog = open();
    int named = 0;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        // Skips buttons without a caption, such as the corner button Qt puts into a table view,
        // which have no text to be named by.
        if (b->text().isEmpty())
            continue;
        // Asks the accessibility interface rather than accessibleName(), because the name a screen
        // reader gets may come from the caption itself when none is set.
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), b->text());
        ++named;
    }
    // The bar's 9, "Tanımla", 4 "Ekle", the check box, 2 of the photograph, 3 of the allowances.
    QCOMPARE(named, 20);
    // Four buttons read just "Ekle"; the description is what tells a screen reader's user which
    // list this one adds to.
    QCOMPARE(child<QPushButton>(dialog.get(), u"addCompanyButton"_s)->accessibleDescription(),
             u"Şirket Ekle"_s);
}

void TestPersonnelRegisterDialog::quickSearchNarrowsAndChooses()
{
    auto dialog = open();
    auto *find = child<QLineEdit>(dialog.get(), u"searchEdit"_s);
    auto *list = child<QTableView>(dialog.get(), u"searchList"_s);
    QCOMPARE(list->model()->rowCount(), 5);
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), u"No"_s);
    find->setFocus();
    // Forced up by Turkish rules, "i" is "İ": Demir, İsmail and Şahin, but not Yılmaz.
    QTest::keyClicks(find, u"i"_s);
    QCOMPARE(find->text(), u"İ"_s);
    // One letter leaves three of the five: column 2 holds the surname and column 1 the first name,
    // and a hit in either is enough. The order is that of the card numbers.
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(0, 2).data().toString(), u"Demir"_s);
    QCOMPARE(list->model()->index(1, 1).data().toString(), u"İsmail"_s);
    QCOMPARE(list->model()->index(2, 2).data().toString(), u"Şahin"_s);
    // The first person found is the one the editors show, highlighted in the list.
    QCOMPARE(child<QLabel>(dialog.get(), u"personNameLabel"_s)->text(), u"Mehmet Demir"_s);
    QCOMPARE(child<QLineEdit>(dialog.get(), u"cardNoEdit"_s)->text(), u"20"_s);
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(find, Qt::Key_Backspace);
    QTest::keyClicks(find, u"ah"_s);
    // After the backspace the two letters stand alone, and "AH" occurs in Şahin only.
    QCOMPARE(find->text(), u"AH"_s);
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 2).data().toString(), u"Şahin"_s);
    // Sets the current row as a click or an arrow key in the list would, since the dialog has to
    // follow the selection model and not a mouse event.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect);
    QCOMPARE(child<QLabel>(dialog.get(), u"personNameLabel"_s)->text(), u"Işıl Şahin"_s);
    find->selectAll();
    QTest::keyClick(find, Qt::Key_Backspace);
    QCOMPARE(list->model()->rowCount(), 5);
    // The bar's moves take the list's highlight along, without choosing anybody else.
    child<QPushButton>(dialog.get(), u"lastButton"_s)->click();
    // Row 4 is the last of five. The highlight moves because the register moved, and must not in
    // turn be taken for a choice by the operator, which would set off a second move.
    QCOMPARE(list->currentIndex().row(), 4);
    QCOMPARE(child<QLabel>(dialog.get(), u"personNameLabel"_s)->text(), u"Zeynep Öztürk"_s);
    // "%" is searched for as a character. Passed on as a wildcard of SQL's LIKE it would match
    // everybody and leave five rows.
    QTest::keyClicks(find, u"%"_s);
    QCOMPARE(list->model()->rowCount(), 0);
    // Text set from outside, as a screen reader sets it, searches as typed text does.
    find->setText(u"ş"_s);
    QCOMPARE(find->text(), u"Ş"_s);
    // Ayşe by her first name and Işıl by her surname have the letter; Ayşe has the lower card
    // number and is shown.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(child<QLabel>(dialog.get(), u"personNameLabel"_s)->text(), u"Ayşe Yılmaz"_s);
    find->clear();
    QCOMPARE(list->model()->rowCount(), 5);
    QTest::keyClicks(find, u"%"_s);
    // With no hit, the title and the editors are emptied rather than left on the last person,
    // where typing would seem to change somebody the list does not show.
    QCOMPARE(child<QLabel>(dialog.get(), u"personNameLabel"_s)->text(), QString());
    QCOMPARE(child<QLineEdit>(dialog.get(), u"firstNameEdit"_s)->text(), QString());
    // A search that finds nobody is no empty register.
    QVERIFY(child<QLabel>(dialog.get(), u"emptyRegisterHint"_s)->isHidden());
}

void TestPersonnelRegisterDialog::savesWhatWasTypedAndRefusesBadInput()
{
    auto dialog = open();
    auto *surname = child<QLineEdit>(dialog.get(), u"surnameEdit"_s);
    auto *save = child<QPushButton>(dialog.get(), u"saveButton"_s);
    surname->setText(u"Yıldırım"_s);
    child<QComboBox>(dialog.get(), u"companyCombo"_s)->setCurrentText(u"Velindo"_s);
    // The check box is stored as the text "True" in TETIK, compared further down after moving away
    // and back.
    child<QCheckBox>(dialog.get(), u"noTriggerCheck"_s)->setChecked(true);
    save->click();
    QCOMPARE(m_dialogs.texts(), QStringList{u"Personel Bilgileri Kayıt Edildi"_s});
    QCOMPARE(m_db->scalar(u"SELECT SOYADI FROM KART WHERE SIRA = 1"_s).toString(), u"Yıldırım"_s);
    // The list reads the saved surname without a new search. Row 0 is still the same person, as
    // the order follows the card number and not the name.
    QCOMPARE(child<QTableView>(dialog.get(), u"searchList"_s)->model()->index(0, 2).data().toString(),
             u"Yıldırım"_s);
    QCOMPARE(m_db->scalar(u"SELECT SIRKETI FROM KART WHERE SIRA = 1"_s).toString(), u"Velindo"_s);
    // A company the definitions do not hold still shows and stays when another field is saved.
    auto *companies = child<QComboBox>(dialog.get(), u"companyCombo"_s);
    child<QPushButton>(dialog.get(), u"nextButton"_s)->click();
    // A combo box can show a text that is not among its entries only if the dialog provides for
    // it. Were it to fall back to an empty entry, the next save of any other field would wipe the
    // company.
    QCOMPARE(companies->currentText(), u"Çelik İş"_s);
    m_dialogs.clear();
    surname->setText(u"Demirci"_s);
    save->click();
    QCOMPARE(m_db->scalar(u"SELECT SIRKETI FROM KART WHERE SIRA = 2"_s).toString(), u"Çelik İş"_s);
    child<QPushButton>(dialog.get(), u"firstButton"_s)->click();
    QCOMPARE(m_db->scalar(u"SELECT TETIK FROM KART WHERE SIRA = 1"_s).toString(), u"True"_s);

    // A date typed wrongly: a message naming the field, nothing written, the text stays.
    m_dialogs.clear();
    auto *birth = child<QLineEdit>(dialog.get(), u"birthDateEdit"_s);
    // February has no 31st, so the text has the right form and still is no date; a check of the
    // pattern alone would let it through.
    birth->setText(u"31.02.1990"_s);
    surname->setText(u"Kaya"_s);
    save->click();
    QCOMPARE(m_dialogs.texts(),
             QStringList{u"Doğum Tarihi için geçerli bir tarih giriniz (gg.aa.yyyy)."_s});
    QCOMPARE(birth->text(), u"31.02.1990"_s);
    // The surname typed along with the bad date is not written either: the save is given up as a
    // whole before the database is touched.
    QCOMPARE(m_db->scalar(u"SELECT SOYADI FROM KART WHERE SIRA = 1"_s).toString(), u"Yıldırım"_s);
    // A move is refused as well, so the typed text is not lost behind the operator's back.
    child<QPushButton>(dialog.get(), u"nextButton"_s)->click();
    QCOMPARE(surname->text(), u"Kaya"_s);

    m_dialogs.clear();
    // The date is put right first, so that the card number is the one thing left to object to and
    // the single message is about it.
    birth->setText(u"28.02.1990"_s);
    child<QLineEdit>(dialog.get(), u"cardNoEdit"_s)->setText(u"12x"_s);
    save->click();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY(m_dialogs.shown().first().text.startsWith(u"Par./Kart No"_s));
    // The number of person 1 in the table is still 10; "12x" was not cut down to 12.
    QCOMPARE(m_db->scalar(u"SELECT KARTNO FROM KART WHERE SIRA = 1"_s).toInt(), 10);
}

void TestPersonnelRegisterDialog::accountChoiceFillsTheRow()
{
    auto dialog = open();
    child<QPushButton>(dialog.get(), u"allowanceNewButton"_s)->click();
    // A new row starts on the day the clock gives, shown as day, month and year.
    QCOMPARE(child<QLineEdit>(dialog.get(), u"allowanceFromEdit"_s)->text(), u"14.03.2026"_s);
    auto *accounts = child<QComboBox>(dialog.get(), u"accountCombo"_s);
    const int noon = accounts->findText(u"Öğle"_s);
    // findText() returns -1 when there is no such entry, and 0 would be the first one; the index
    // has to be a real account further down.
    QVERIFY(noon > 0);
    auto *count = child<QLineEdit>(dialog.get(), u"allowanceCountEdit"_s);
    // A count typed before the account is chosen is overwritten by the choice with 1. The 3 typed
    // afterwards is kept and saved, so the order of the two steps decides.
    count->setText(u"7"_s);
    accounts->setCurrentIndex(noon);
    // setCurrentIndex() from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test sends it itself; without it the row would not be filled.
    emit accounts->activated(noon);
    QCOMPARE(count->text(), u"1"_s);
    QCOMPARE(child<QLineEdit>(dialog.get(), u"allowanceStartEdit"_s)->text(), u"12:00"_s);
    QCOMPARE(child<QLineEdit>(dialog.get(), u"allowanceEndEdit"_s)->text(), u"14:30"_s);
    count->setText(u"3"_s);
    child<QPushButton>(dialog.get(), u"allowanceSaveButton"_s)->click();
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'|')));
    QCOMPARE(m_db->scalar(u"SELECT OGUNADI FROM HAKEDIS WHERE KARTID = 1"_s).toString(), u"Öğle"_s);
    QCOMPARE(m_db->scalar(u"SELECT MIKTAR FROM HAKEDIS WHERE KARTID = 1"_s).toInt(), 3);
    QCOMPARE(m_db->scalar(u"SELECT BITSAAT FROM HAKEDIS WHERE KARTID = 1"_s).toTime(),
             QTime(14, 30));
    QAbstractItemModel *grid = child<QTableView>(dialog.get(), u"allowanceGrid"_s)->model();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->index(0, 0).data().toString(), u"14.03.2026"_s);
    // The grid shows the time with seconds, while the editor of the same value shows 12:00.
    QCOMPARE(grid->index(0, 3).data().toString(), u"12:00:00"_s);
}

// A row saved without an account has no count: "Giriş Sayısı" shows empty and stays empty when
// another field of the row is changed and saved.
void TestPersonnelRegisterDialog::allowanceWithoutAccountKeepsNoCount()
{
    auto dialog = open();
    child<QPushButton>(dialog.get(), u"allowanceNewButton"_s)->click();
    // Empty, not "0": a 0 in the editor would be read back as a count by the save below and turn
    // the NULL in MIKTAR into a number.
    QCOMPARE(child<QLineEdit>(dialog.get(), u"allowanceCountEdit"_s)->text(), QString());
    // Changes a field other than the count, so that the row is written with the count still
    // untouched.
    child<QLineEdit>(dialog.get(), u"allowanceToEdit"_s)->setText(u"20.03.2026"_s);
    child<QPushButton>(dialog.get(), u"allowanceSaveButton"_s)->click();
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'|')));
    QCOMPARE(m_db->scalar(u"SELECT BITTAR FROM HAKEDIS WHERE KARTID = 1"_s).toDate(),
             QDate(2026, 3, 20));
    // isNull() rather than toInt(), which gives 0 for NULL and would hide the very difference this
    // test is about.
    QVERIFY(m_db->scalar(u"SELECT MIKTAR FROM HAKEDIS WHERE KARTID = 1"_s).isNull());
    QCOMPARE(child<QLineEdit>(dialog.get(), u"allowanceCountEdit"_s)->text(), QString());
    QAbstractItemModel *grid = child<QTableView>(dialog.get(), u"allowanceGrid"_s)->model();
    // Column 5 of the grid is the count; it shows nothing for NULL as well, in step with the
    // editor.
    QCOMPARE(grid->index(0, 5).data().toString(), QString());
}

void TestPersonnelRegisterDialog::photoFromTheFileDialog()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = m_db->folder() + u"/yuz.jpg"_s;
    QVERIFY(picture.save(file, "JPEG"));
    auto dialog = open();
    // Takes the place of the file dialog, which would wait for somebody to choose. The file name
    // is captured by value, so the function stays valid on its own.
    dialog->setPhotoFilePicker([file](QWidget *) { return file; });
    auto *view = child<QLabel>(dialog.get(), u"photoView"_s);
    child<QPushButton>(dialog.get(), u"addPhotoButton"_s)->click();
    QCOMPARE(view->pixmap().size(), QSize(200, 150));
    // Adding the photograph starts an edit but stores nothing; the save button below brings it
    // into RESIM.
    QCOMPARE(dialog->records().persons().state(), RecordScreen::State::Edit);
    child<QPushButton>(dialog.get(), u"saveButton"_s)->click();
    QCOMPARE(QImage::fromData(m_db->scalar(u"SELECT RESIM FROM KART WHERE SIRA = 1"_s).toByteArray())
                 .size(),
             QSize(200, 150));
    // The context menu of the picture is made of the label's own actions, so its entries can be
    // read and triggered without opening a menu. Separators appear as "-" to fix their place too.
    QStringList menu;
    for (QAction *entry : view->actions())
        menu.append(entry->isSeparator() ? u"-"_s : entry->text());
    QCOMPARE(menu, (QStringList{u"Tarayıcı Seç"_s, u"Tarayıcıdan Resim Al"_s, u"-"_s,
                                u"Resmi Panoya Gönder"_s, u"Panodaki Resmi Al"_s,
                                u"Dosyadan Resim Al"_s, u"Resmi Sil"_s}));
    child<QPushButton>(dialog.get(), u"removePhotoButton"_s)->click();
    QVERIFY(view->pixmap().isNull());
    // The first entry chooses a scanner. The text compared is the register's own, so the wording
    // is kept in one place.
    view->actions().first()->trigger();
    QCOMPARE(m_dialogs.texts().last(), PersonnelRegister::noScannerText());
}

void TestPersonnelRegisterDialog::passagesShowWithIcons()
{
    // One passage of each kind, since each has its icon. ILGILIKISIKOD '1' is the SIRA of the
    // person shown first, held as text.
    for (const auto &[sira, kind] : {std::pair{1, u"Giriş"_s}, std::pair{2, u"Çıkış"_s}})
        QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD,"
                           " GELISSAAT) VALUES (?, '2026-03-14', ?, '1', '10:15:00')"_s,
                           {sira, kind}));
    auto dialog = open();
    auto *grid = child<QTableView>(dialog.get(), u"passageGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), u"İşlem Tipi"_s);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), u"14.03.2026"_s);
    QCOMPARE(grid->model()->index(0, 7).data().toString(), u"10:15:00"_s);
    // The decoration role carries the icon. That both rows have one is checked, not that they
    // differ.
    QVERIFY(!grid->model()->index(0, 2).data(Qt::DecorationRole).isNull());
    QVERIFY(!grid->model()->index(1, 2).data(Qt::DecorationRole).isNull());
    // The next person has no passages, so an empty grid shows that it is filled anew on a move.
    child<QPushButton>(dialog.get(), u"nextButton"_s)->click();
    QCOMPARE(grid->model()->rowCount(), 0);
}

void TestPersonnelRegisterDialog::addButtonsOpenTheDefinitionsAndReadTheListAgain()
{
    auto dialog = open();
    auto *add = child<QPushButton>(dialog.get(), u"addCompanyButton"_s);
    QVERIFY(add->isEnabled());
    // An empty function takes the opener away and the button goes off with it, instead of staying
    // pressable with nothing behind it.
    dialog->setDefinitionOpener({});
    QVERIFY(!add->isEnabled());
    QList<DefinitionLists::List> opened;
    // Plays the operator who adds a company in the definition screen before closing it. QVERIFY
    // returns from the enclosing function, here the lambda, so the test itself would go on after a
    // failure inside it.
    dialog->setDefinitionOpener([&](DefinitionLists::List list, QWidget *) {
        opened.append(list);
        QVERIFY(m_db->exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (2, 'Avcı')"_s));
    });
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(opened, QList<DefinitionLists::List>{DefinitionLists::List::Companies});
    // "Avcı" was inserted while the opener ran, so it is in the combo box only if the dialog reads
    // the list again after the opener returns.
    QVERIFY(child<QComboBox>(dialog.get(), u"companyCombo"_s)->findText(u"Avcı"_s) > 0);
}

void TestPersonnelRegisterDialog::emptyRegisterOpensEmpty()
{
    // init() has already put the staff in, so the register is emptied before the dialog is built.
    QVERIFY(m_db->exec(u"DELETE FROM KART"_s));
    auto dialog = open();
    QCOMPARE(child<QLabel>(dialog.get(), u"personNameLabel"_s)->text(), QString());
    QCOMPARE(child<QLineEdit>(dialog.get(), u"firstNameEdit"_s)->text(), QString());
    QCOMPARE(child<QTableView>(dialog.get(), u"searchList"_s)->model()->rowCount(), 0);
    // Each of these could act on a person who is not there. The grids, the table and the messages
    // checked below show that the clicks did nothing except for the save button.
    for (const QString &button : {u"allowanceNewButton"_s, u"addPhotoButton"_s, u"saveButton"_s,
                                  u"deleteButton"_s, u"nextButton"_s, u"defineCardButton"_s})
        child<QPushButton>(dialog.get(), button)->click();
    QCOMPARE(child<QTableView>(dialog.get(), u"allowanceGrid"_s)->model()->rowCount(), 0);
    QCOMPARE(child<QTableView>(dialog.get(), u"passageGrid"_s)->model()->rowCount(), 0);
    // Only "Bilgileri Kaydet" speaks: what was typed cannot be saved, and it says how persons
    // are added; the empty register says the same on the screen.
    QCOMPARE(m_dialogs.texts(), QStringList{PersonnelRegister::howToAddPersons()});
    QVERIFY(m_dialogs.texts().first().contains(u"Genel Tanımlar → Aktarım Modülü"_s));
    QVERIFY(m_dialogs.texts().first().contains(u"velindo --import-personnel"_s));
    QVERIFY(!child<QLabel>(dialog.get(), u"emptyRegisterHint"_s)->isHidden());
    // The click on the new-allowance button must not leave a row that belongs to nobody.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS"_s).toInt(), 0);
}

void TestPersonnelRegisterDialog::defineWritesTheTypedCard()
{
    EmulatorHost emulator;
    QString error;
    QVERIFY2(emulator.start({{u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}},
                            m_db->folder() + u"/emulator.json"_s, &error),
             qPrintable(error));
    // PASSWORD is left out here, and only the SmackBio factory is set below: a terminal entered
    // without a family still has to get its card through that client.
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, IPADRES, IPPORT) VALUES (1, '127.0.0.1', ?)"_s,
                       {QString::number(emulator.port())}));
    TerminalFactories terminals;
    // A factory is asked for a terminal when one is needed, so no client has to exist while the
    // dialog is merely open.
    terminals.smackBio = [] { return std::make_unique<NetworkSmackBioTerminal>(); };
    PersonnelRegisterDialog dialog(m_db->db(), m_dialogs, m_clock, terminals);
    // The number is typed and not saved, and has to reach the terminal all the same: what is
    // written comes from the editor, not from the table.
    child<QLineEdit>(&dialog, u"cardDefinitionEdit"_s)->setText(u"9876"_s);
    child<QPushButton>(&dialog, u"defineCardButton"_s)->click();
    QCOMPARE(m_dialogs.texts(), QStringList{u"Cihaza Kart Numarası Tanımlandı"_s});
    // The blank after 9876 keeps a longer number that starts alike from passing.
    QVERIFY2(emulator.userLines(0).join(u'\n').contains(u"card=9876 "_s),
             qPrintable(emulator.userLines(0).join(u'\n')));
}

// Without a seam of the test's own, "Ekle" opens the real definition screen of that list.
void TestPersonnelRegisterDialog::addOpensTheDefinitionScreen()
{
    auto dialog = open();
    QString opened;
    // Set up before the click, because the click opens a modal screen and does not return until it
    // is closed. The timer then fires inside the modal loop, where the screen can be found, used
    // and closed.
    QTimer::singleShot(0, this, [&] {
        auto *screen = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!screen)
            return;
        opened = screen->windowTitle();
        QVERIFY(m_db->exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (9, 'C Grubu')"_s));
        // The screen is closed as rejected, and the new group must show up even so: the list is
        // read again whatever the result was.
        screen->done(QDialog::Rejected);
    });
    child<QPushButton>(dialog.get(), u"addGroupButton"_s)->click();
    // The title proves which of the definition screens was opened; it stays empty if none was
    // modal when the timer fired.
    QCOMPARE(opened, DefinitionLists::info(DefinitionLists::DefinitionKind::Group).caption);
    QVERIFY(child<QComboBox>(dialog.get(), u"groupCombo"_s)->findText(u"C Grubu"_s) > 0);
}

void TestPersonnelRegisterDialog::photoThroughTheClipboard()
{
    auto dialog = open();
    auto *view = child<QLabel>(dialog.get(), u"photoView"_s);
    // Finds an entry by its caption. The cast at the end gives both returns the same type, which
    // the lambda's deduced return type demands; the callers do not test for null.
    auto action = [view](const QString &text) {
        for (QAction *entry : view->actions())
            if (entry->text() == text)
                return entry;
        return static_cast<QAction *>(nullptr);
    };
    // Text on the clipboard is not a picture, so the paste warns instead of clearing the
    // photograph.
    QApplication::clipboard()->setText(u"yazı"_s);
    action(u"Panodaki Resmi Al"_s)->trigger();
    QCOMPARE(m_dialogs.texts(), QStringList{PersonnelRegister::noClipboardImageText()});

    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QApplication::clipboard()->setImage(picture);
    action(u"Panodaki Resmi Al"_s)->trigger();
    QCOMPARE(view->pixmap().size(), QSize(60, 40));
    // Emptied so that the image found afterwards can only have come from the dialog, not from the
    // paste before it.
    QApplication::clipboard()->clear();
    action(u"Resmi Panoya Gönder"_s)->trigger();
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(60, 40));
    // The warning about the text is still the one message; pasting and sending a picture are
    // silent.
    QCOMPARE(m_dialogs.shown().size(), 1);
}

void TestPersonnelRegisterDialog::personReportOnlyWithItsOpener()
{
    // An operator's register has no opener, so no entry.
    auto dialog = open();
    // Sets the opener of the lists alone, to show that it does not bring the entry for the
    // personal report with it.
    dialog->setListOpener([](int, QWidget *) {});
    auto *reports = child<QToolButton>(dialog.get(), u"reportsButton"_s);
    QVERIFY(!reports->findChild<QAction *>(u"personReportAction"_s));

    QVariantList asked;
    // The entry is made when this opener is set, and comes after the others in the menu.
    dialog->setPersonReportOpener([&asked](const QVariant &sira, QWidget *) { asked << sira; });
    auto *entry = reports->findChild<QAction *>(u"personReportAction"_s);
    QVERIFY(entry);
    QCOMPARE(entry->text(), u"Kişisel Veri Raporu"_s);
    QCOMPARE(reports->menu()->actions().last(), entry);
    // Moves to another person first, so that passing on the one shown when the dialog opened would
    // be noticed.
    dialog->records().last();
    const QVariant current = dialog->records().persons().value(u"SIRA"_s);
    entry->trigger();
    QCOMPARE(asked, QVariantList{current});

    // Nobody shown: said so, nothing opened.
    QVERIFY(m_db->exec(u"DELETE FROM KART"_s));
    auto empty = open();
    asked.clear();
    empty->setPersonReportOpener([&asked](const QVariant &sira, QWidget *) { asked << sira; });
    empty->findChild<QAction *>(u"personReportAction"_s)->trigger();
    QVERIFY(asked.isEmpty());
    QCOMPARE(m_dialogs.texts().last(), u"Raporu alınacak personel seçili değil."_s);
}

void TestPersonnelRegisterDialog::reportEntriesOpenTheListsByKind()
{
    auto dialog = open();
    auto *reports = child<QToolButton>(dialog.get(), u"reportsButton"_s);
    // Declared in the test and captured by reference, so it has to outlive the triggers below.
    QList<int> opened;
    dialog->setListOpener([&opened](int kind, QWidget *) { opened << kind; });
    QVERIFY(reports->isEnabled());
    QStringList texts;
    for (QAction *entry : reports->menu()->actions()) {
        texts << entry->text();
        // Triggered in menu order, so the kinds collected afterwards pair up with the captions:
        // the second entry, the telephone list, opens kind 2.
        entry->trigger();
    }
    QCOMPARE(texts, (QStringList{u"Personel Listesi"_s, u"Personel Telefon Listesi"_s,
                                 u"Personel Şirket Listesi"_s, u"Personel Departman Listesi"_s,
                                 u"Personel Bölümü Listesi"_s, u"Personel Grup Listesi"_s}));
    QCOMPARE(opened, (QList<int>{1, 2, 3, 4, 5, 6}));

    // Screen readers and desktop test tools reach the entries as the button's menu, and a press
    // on them opens the list.
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(reports);
    // One child, the menu itself: without it the entries could not be reached through the
    // accessibility tree while the menu is closed.
    QVERIFY(button && button->childCount() == 1);
    QAccessibleInterface *menu = button->child(0);
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i)
        names << menu->child(i)->text(QAccessible::Name);
    QCOMPARE(names, texts);
    opened.clear();
    // Child 1 is the second entry and has to open kind 2, as a trigger does. The press may take
    // effect through the event loop, so the comparison below is repeated until it holds or time
    // runs out.
    menu->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(opened, QList<int>{2});
    // A press on the button opens its menu.
    bool shown = false;
    // Armed before the click, since a menu that runs its own event loop keeps click() from
    // returning until it closes. The timer notes whether the menu shows and closes it, or the test
    // would hang there.
    QTimer::singleShot(100, this, [&] {
        shown = reports->menu()->isVisible();
        reports->menu()->close();
    });
    reports->click();
    QTRY_VERIFY(shown);
}

void TestPersonnelRegisterDialog::pickListEntriesAreListItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("heads");
    // The same name is used in four lists that come from different tables, so the head of the
    // column is what tells which list is shown. The account list has three columns, with its hours
    // beside the name.
    QTest::newRow("Şirket") << u"companyCombo"_s << u"Velindo"_s << QStringList{u"Şirket Adı"_s};
    QTest::newRow("Departman") << u"departmentCombo"_s << u"Velindo"_s
                               << QStringList{u"Departman Adı"_s};
    QTest::newRow("Bölüm") << u"sectionCombo"_s << u"Velindo"_s << QStringList{u"Bölüm Adı"_s};
    QTest::newRow("Grubu") << u"groupCombo"_s << u"Velindo"_s << QStringList{u"Grup Adı"_s};
    QTest::newRow("Hesap Tipi") << u"accountCombo"_s << u"Öğle"_s
                                << QStringList{u"Öğün Adı"_s, u"Başlama"_s, u"Bitiş"_s};
}

// Screen readers and the desktop's test tools pick an entry of a drop-down by its name among the
// list items of its list; the column heads stay above the entries.
void TestPersonnelRegisterDialog::pickListEntriesAreListItems()
{
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QFETCH(QStringList, heads);
    // Companies already have this name from init(); the three other tables get it here, before the
    // dialog is opened and reads them.
    QVERIFY(m_db->exec(u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (1, 'Velindo')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO BOLUMTANIM (SIRA, ADI) VALUES (1, 'Velindo')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'Velindo')"_s));
    auto dialog = open();
    auto *box = child<QComboBox>(dialog.get(), name);
    QVERIFY(box);
    // Reads the names from the list's view without opening the drop-down, so the entries have to
    // be exposed before the user has ever unfolded it.
    const QStringList items = listItemNames(box->view());
    QVERIFY2(items.contains(entry), qPrintable(items.join(u'|')));
    auto *shownHeads = box->view()->findChild<QHeaderView *>();
    // Sharing the combo box's model keeps the heads in step with the columns below them, and makes
    // the texts read from that model the ones shown.
    QVERIFY(shownHeads && shownHeads->model() == box->model());
    QStringList texts;
    for (int i = 0; i < shownHeads->count(); ++i)
        texts << box->model()->headerData(i, Qt::Horizontal).toString();
    // Compares the number of heads as well as their words: a one-column list with a stray second
    // head would fail.
    QCOMPARE(texts, heads);
}

// Runs the class with a QApplication, which the widgets, the clipboard and the modal windows need.
// The moc output is included below it because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPersonnelRegisterDialog)
#include "tst_personnelregisterdialog.moc"
