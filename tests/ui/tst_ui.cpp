#include "EditorStyle.h"
#include "EnterAsTab.h"
#include "FileDialogs.h"
#include "GridColumns.h"
#include "KeyboardPolicy.h"
#include "ListItemNames.h"
#include "PickList.h"
#include "QtDialogs.h"
#include "QtTranslations.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "RecordScreen.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "WindowSize.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A small data-entry dialog: three edits, a disabled edit between the second and the third,
// and a default OK button that would close the dialog if Enter reached it.
struct EntryForm
{
    // Must stay the first member: members are initialised in declaration order and each pointer
    // below takes &dialog as its parent. The dialog also deletes these children, so the raw
    // pointers need no delete and live only as long as the form.
    QDialog dialog;
    // Qt's default tab order is the order of creation, so the order of these five members is the
    // focus chain the Enter cases expect. Reordering them changes the results even if the layout
    // stays the same.
    QLineEdit *first = new QLineEdit(&dialog);
    QLineEdit *second = new QLineEdit(&dialog);
    QLineEdit *disabled = new QLineEdit(&dialog);
    QLineEdit *third = new QLineEdit(&dialog);
    QPushButton *ok = new QPushButton(u"Tamam"_s, &dialog);

    EntryForm()
    {
        auto *layout = new QVBoxLayout(&dialog);
        // The casts give the braced list a single element type, which the range-for needs to
        // deduce it.
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(disabled), static_cast<QWidget *>(third),
                           static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        disabled->setEnabled(false);
        ok->setDefault(true);
        // If Enter reached the default button, accept() would hide the dialog and set its result
        // to 1. The Enter case checks both traces.
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // show() returns at once, unlike exec(), so the test keeps control. Activation comes later
        // from the window system, which is why each case waits for the active window before it
        // relies on focusWidget().
        dialog.show();
        dialog.activateWindow();
    }
};

// Meant to be called from a timer that fires inside the blocking dialog call. It gives null when
// no modal window is open.
QWidget *activeModal()
{
    return QApplication::activeModalWidget();
}

} // namespace

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void enterMovesFocusAndControlGetsTheKey_data();
    void enterMovesFocusAndControlGetsTheKey();
    void otherKeysLeaveTheFocus();
    void enterAsTabOnItsOwn();
    void commandBarButtons();
    void focusedEditorIsLightYellow();
    void maskedInputHidesText();
    void messageBoxesSpeakTurkish();
    void enterPressesThePreferredAnswer_data();
    void enterPressesThePreferredAnswer();
    void tabLeavesAGridAndArrowsMoveInIt();
    void gridColumnsFollowTheirTexts();
    void fileDialogsStartAtHomeThenWhereTheUserWas();
    void shiftF10OpensThePopupMenu_data();
    void shiftF10OpensThePopupMenu();
    void qtOwnTextsAreTurkish();
    void formSavesAndDeletes();
    void formKeepsEditsWhenSaveFails();
    void formGridFollowsTheRecord();
    void formKeepsEditsTheScreenMade();
    void endProgramLeavesEveryLoop();
    void pickBoxEntriesAreListItemsNamedByTheirKey_data();
    void pickBoxEntriesAreListItemsNamedByTheirKey();
};

void TestUi::enterMovesFocusAndControlGetsTheKey_data()
{
    // A start index has to name a line edit, since the test casts that control and watches its
    // returnPressed; the button, 4, can only be an expected end.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    // Index into first, second, disabled, third, ok.
    QTest::newRow("first to second") << 0 << 1;
    QTest::newRow("disabled control skipped") << 1 << 3;
    QTest::newRow("third to the button") << 3 << 4;
}

void TestUi::enterMovesFocusAndControlGetsTheKey()
{
    QFETCH(int, start);
    QFETCH(int, expected);
    EntryForm form;
    EnterAsTabFilter::install(&form.dialog);
    QWidget *controls[] = {form.first, form.second, form.disabled, form.third, form.ok};
    QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
    controls[start]->setFocus();
    QCOMPARE(QApplication::focusWidget(), controls[start]);

    // setText() clears any selection, so selected text found after the key press can only come
    // from the focus move.
    for (QLineEdit *filled : {form.first, form.second, form.third})
        filled->setText(u"önceki"_s);
    auto *edit = qobject_cast<QLineEdit *>(controls[start]);
    QVERIFY(edit);
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key_Return);

    // From 1 the next index is 2, the disabled edit, so focus has to land on 3. From 3 it lands on
    // 4, the button, where the selection check below does not apply because the cast gives null.
    QCOMPARE(QApplication::focusWidget(), controls[expected]);
    // As after Tab, the next box's text is selected: typing replaces it.
    if (auto *next = qobject_cast<QLineEdit *>(controls[expected]))
        QCOMPARE(next->selectedText(), u"önceki"_s);
    QCOMPARE(returned.count(), 1);    // the control still received the key
    QVERIFY(form.dialog.isVisible()); // and the default button did not close the dialog
    QCOMPARE(form.dialog.result(), 0);
}

void TestUi::otherKeysLeaveTheFocus()
{
    EntryForm form;
    EnterAsTabFilter::install(&form.dialog);
    QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
    form.first->setFocus();
    QTest::keyClicks(form.first, u"Ayse"_s);
    // Letters typed with the filter installed still reach the edit, and none of them moves the
    // focus.
    QCOMPARE(QApplication::focusWidget(), form.first);
    QCOMPARE(form.first->text(), u"Ayse"_s);
    // Enter on the keypad counts as Enter.
    QTest::keyClick(form.first, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), form.second);
}

void TestUi::enterAsTabOnItsOwn()
{
    EntryForm form;
    QVERIFY(QTest::qWaitForWindowActive(&form.dialog));
    form.third->setFocus();
    // The filter is not installed here. The event is handed straight to the function and never
    // delivered to a widget, so the same object can serve twice.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    // True reports that the key was taken and the focus moved; the letter further down gives false
    // and leaves the focus alone.
    QVERIFY(EnterAsTab(&form.dialog, &enter));
    QCOMPARE(QApplication::focusWidget(), form.ok);
    QVERIFY(EnterAsTab(&form.dialog, &enter)); // past the last control the chain starts over
    QCOMPARE(QApplication::focusWidget(), form.first);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QVERIFY(!EnterAsTab(&form.dialog, &letter));
    QCOMPARE(QApplication::focusWidget(), form.first);
}

void TestUi::commandBarButtons()
{
    RecordCommandBar bar;
    // A screen reader names the bar by what it holds, never by an internal name ("Ustmenu").
    QCOMPARE(bar.accessibleName(), u"Kayıt Komutları"_s);
    struct Button
    {
        const char *name;
        const char *text;
        void (RecordCommandBar::*signal)();
    };
    const Button buttons[] = {
        {"firstButton", "İlk Kayıt", &RecordCommandBar::firstRequested},
        {"priorButton", "Önceki Kayıt", &RecordCommandBar::priorRequested},
        {"nextButton", "Sonraki Kayıt", &RecordCommandBar::nextRequested},
        {"lastButton", "Son Kayıt", &RecordCommandBar::lastRequested},
        {"newButton", "Yeni Kayıt", &RecordCommandBar::newRequested},
        {"saveButton", "Kaydet", &RecordCommandBar::saveRequested},
        {"deleteButton", "Sil", &RecordCommandBar::deleteRequested},
        {"exitButton", "Çıkış", &RecordCommandBar::exitRequested},
    };
    for (const Button &b : buttons) {
        auto *button = bar.findChild<QPushButton *>(QString::fromLatin1(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QString::fromUtf8(b.text));
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const Button &other : buttons)
            spies.push_back(std::make_unique<QSignalSpy>(&bar, other.signal));
        QTest::mouseClick(button, Qt::LeftButton);
        for (size_t i = 0; i < spies.size(); ++i)
            QCOMPARE(spies[i]->count(), &buttons[i] == &b ? 1 : 0); // its own signal only
    }
}

void TestUi::focusedEditorIsLightYellow()
{
    // The style applies to the whole application, so it is cleared at the end to keep it away from
    // later cases.
    applyEditorStyle(*qApp);
    QWidget window;
    auto *plain = new QLineEdit(&window);
    auto *focused = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(plain);
    layout->addWidget(focused);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focused->setFocus();
    // Focus may arrive through the event loop, so this retries instead of comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    const QImage on = focused->grab().toImage();
    const QImage off = plain->grab().toImage();
    // Six pixels in from the right edge and halfway down lies clear of the frame, and of the
    // cursor, which stands at the left of an empty edit. In a 100 by 20 image that is (94, 10).
    // The layout gives both edits the same size, so one point serves both images.
    const QPoint inside(on.width() - 6, on.height() / 2);
    QCOMPARE(QColor(on.pixel(inside)), QColor(255, 255, 196));
    QVERIFY(QColor(off.pixel(inside)) != QColor(255, 255, 196));
    QCOMPARE(focused->font().family(), u"Cambria"_s);
    QCOMPARE(focused->font().pixelSize(), 12);
    qApp->setStyleSheet(QString());
}

void TestUi::maskedInputHidesText()
{
    QtDialogs dialogs;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString buttons;
    // Queued before the blocking call and run by the dialog's own loop. The captured locals are
    // still alive then, because inputText() cannot return until the box closes. A failed QVERIFY
    // in here leaves only the lambda, not the test.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QInputDialog *>(activeModal());
        QVERIFY(box);
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        // Echo mode and button texts are noted while the box is open and compared after the call
        // returns.
        echo = edit->echoMode();
        for (const QPushButton *b : box->findChildren<QPushButton *>())
            buttons += b->text() + u' ';
        QTest::keyClicks(edit, u"35723572"_s);
        box->accept();
    });
    const std::optional<QString> typed = dialogs.inputText(u"Şifre"_s, u"Şifre"_s, true);
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(typed, std::optional<QString>(u"35723572"_s));
    QVERIFY2(buttons.contains(u"Tamam"_s) && buttons.contains(u"İptal"_s), qPrintable(buttons));

    // Closing without accepting has to give no value at all, which differs from accepting an empty
    // text.
    QTimer::singleShot(0, this, [&] { activeModal()->close(); });
    QCOMPARE(dialogs.inputText(u"Ad"_s, u"Ad"_s, false), std::nullopt);
}

void TestUi::qtOwnTextsAreTurkish()
{
    QVERIFY2(installTurkishQtTexts(*qApp), "Qt's Turkish translation (qt6-translations-l10n)");
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts{buttons.button(QDialogButtonBox::Cancel)->text(),
                      buttons.button(QDialogButtonBox::Open)->text()};
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    QCOMPARE(texts, (QStringList{u"İptal"_s, u"Aç"_s, u"&Geri al\tCtrl+Z"_s, u"&Yinele\tCtrl+Y"_s,
                                 u"Ke&s\tCtrl+X"_s, u"&Kopyala\tCtrl+C"_s, u"Ya&pıştır\tCtrl+V"_s,
                                 u"Sil"_s, u"Tümünü Seç\tCtrl+A"_s}));
    QCOMPARE(QLocale().language(), QLocale::Turkish);
    // The file dialog's kind of a folder, which Qt's own translation lacks.
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), u"Klasör"_s);
}

void TestUi::messageBoxesSpeakTurkish()
{
    QtDialogs dialogs;
    QString text;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(activeModal());
        QVERIFY(box);
        text = box->text();
        QVERIFY(box->button(QMessageBox::Yes));
        QCOMPARE(box->button(QMessageBox::Yes)->text(), u"Evet"_s);
        QCOMPARE(box->button(QMessageBox::No)->text(), u"Hayır"_s);
        box->button(QMessageBox::Yes)->click();
    });
    QVERIFY(
        dialogs.askYesNo(Dialogs::Icon::Warning, u"Uyarı"_s, RecordCommandBar::deleteQuestion()));
    // The program's "\r" line break is shown as a line break.
    QCOMPARE(text, u"Bu Kayıt Silinecektir.\nDevam Etmek İsiyor musunuz ?"_s);

    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(activeModal());
        QVERIFY(box);
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!dialogs.askYesNo(Dialogs::Icon::Question, u"Soru"_s, u"Devam?"_s));

    // A message has one button: "Tamam", or "Evet" where the screen confirms that way.
    for (const bool yes : {false, true}) {
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(activeModal());
            QVERIFY(box);
            for (const QAbstractButton *b : box->buttons())
                buttons << b->text();
            box->buttons().constFirst()->click();
        });
        if (yes)
            dialogs.messageWithYes(Dialogs::Icon::Information, u"Bilgi"_s, u"Kaydedildi"_s);
        else
            dialogs.message(Dialogs::Icon::Information, u"Bilgi"_s, u"Kaydedildi"_s);
        QCOMPARE(buttons, QStringList{yes ? u"Evet"_s : u"Tamam"_s});
    }
}

void TestUi::enterPressesThePreferredAnswer_data()
{
    QTest::addColumn<bool>("preferYes");
    QTest::newRow("a question that guards data: No") << false;
    QTest::newRow("the first start's question: Yes") << true;
}

void TestUi::enterPressesThePreferredAnswer()
{
    QFETCH(bool, preferYes);
    QtDialogs dialogs;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(activeModal());
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    const bool answer = preferYes
                            ? dialogs.askYesNo(Dialogs::Icon::Question, u"Soru"_s, u"Devam?"_s,
                                               Dialogs::Preferred::Yes)
                            : dialogs.askYesNo(Dialogs::Icon::Question, u"Soru"_s, u"Devam?"_s);
    QCOMPARE(answer, preferYes);
}

// The dialogs opened narrow in the program's working folder; they start in the home folder, then
// where the user last was, wide enough for long names.
void TestUi::fileDialogsStartAtHomeThenWhereTheUserWas()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString file = elsewhere.filePath(u"personel-listesi.xlsx"_s);
    QFile(file).open(QIODevice::WriteOnly);
    QStringList seen;
    QSize size;
    const auto answer = [&](const QString &pick) {
        QTimer::singleShot(0, this, [&, pick] {
            auto *dialog = qobject_cast<QFileDialog *>(activeModal());
            QVERIFY(dialog);
            seen << dialog->directory().absolutePath();
            size = dialog->size();
            if (pick.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(pick);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
    };
    answer(file);
    QCOMPARE(FileDialogs::openFile(nullptr, u"Dosyadan Al"_s, u"Tümü (*)"_s), file);
    // As wide as the screen allows, up to 960 pixels.
    QCOMPARE(size.width(), qMin(960, screenRoom(nullptr).width()));
    answer(QString());
    QCOMPARE(FileDialogs::saveFile(nullptr, u"Dışa Aktar"_s, u"rapor.pdf"_s, u"PDF (*.pdf)"_s),
             QString());
    QCOMPARE(seen, (QStringList{QDir::homePath(), QDir(elsewhere.path()).absolutePath()}));
}

// Columns cut their texts ("Soyadı", a name behind a drift mark "⚠ "): they fit what they
// show, also after a text grows, on one line each.
void TestUi::gridColumnsFollowTheirTexts()
{
    QTableWidget grid(2, 3);
    grid.setHorizontalHeaderLabels({u"No"_s, u"Soyadı"_s, u"Okuyucu"_s});
    grid.setItem(0, 1, new QTableWidgetItem(u"Karaosmanoğlu"_s));
    grid.setItem(0, 2, new QTableWidgetItem(u"Parmak İzi Okuyucu"_s));
    fitColumnsToTexts(&grid);
    grid.resize(300, 200); // narrower than the texts: the grid scrolls instead of cutting
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const auto fits = [&grid](int column) {
        return grid.columnWidth(column)
               > grid.fontMetrics().horizontalAdvance(grid.item(0, column)->text());
    };
    QVERIFY(!grid.wordWrap());
    QVERIFY(fits(1));
    grid.item(0, 1)->setText(u"⚠ Karaosmanoğlu Yılmazer"_s);
    QTRY_VERIFY(fits(1));
}

// Tab walked a grid's cells and every row's end moved the current record; it now leaves the grid.
void TestUi::tabLeavesAGridAndArrowsMoveInIt()
{
    installKeyboardPolicy(*qApp);
    QDialog screen;
    auto *before = new QLineEdit(&screen);
    auto *grid = new QTableWidget(3, 3, &screen);
    auto *after = new QLineEdit(&screen);
    auto *layout = new QVBoxLayout(&screen);
    for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(grid),
                       static_cast<QWidget *>(after)})
        layout->addWidget(w);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    grid->setCurrentCell(0, 2);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(after));
    QCOMPARE(grid->currentRow(), 0); // the record stayed where it was
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(before));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), 1);
}

void TestUi::shiftF10OpensThePopupMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("the context-menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
}

void TestUi::shiftF10OpensThePopupMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    installKeyboardPolicy(*qApp);
    QTableWidget grid(2, 2);
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *remove = new QAction(u"Satır Sil"_s, &grid);
    grid.addAction(remove);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setCurrentCell(1, 0);
    QStringList offered;
    // Looks for the menu a few times, so the check never waits on a menu that is not there.
    QTimer watch;
    int looks = 0;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *a : menu->actions())
                offered << a->text();
            menu->close();
        }
        if (!offered.isEmpty() || ++looks > 100)
            watch.stop();
    });
    watch.start(10);
    // Through the window, as a real key arrives: Qt turns the context-menu key into a menu there.
    QTest::keyClick(grid.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!watch.isActive());
    QCOMPARE(offered, QStringList{u"Satır Sil"_s});
}

namespace {
// The table and columns used by the four form cases; the names have to match those in their SQL.
RecordScreen::Definition companies()
{
    return {u"Şirket Tanım"_s, u"SIRKETTANIM"_s, u"SIRA"_s, {u"SIRA"_s, u"ADI"_s, u"ACIKLAMA"_s}};
}
} // namespace

void TestUi::formSavesAndDeletes()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (1, 'Arçelik')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, companies());
    QWidget screen;
    auto *name = new QLineEdit(&screen);
    auto *bar = new RecordCommandBar(&screen);
    // Declared after the records, dialogs and widgets it is given, so it is destroyed before them.
    RecordForm form(records, bar, dialogs);
    form.addText(name, u"ADI"_s);
    QVERIFY(records.reload());
    QCOMPARE(name->text(), u"Arçelik"_s);

    bar->newButton()->click();
    QCOMPARE(name->text(), QString());
    name->setText(u"Şişecam"_s);
    bar->saveButton()->click();
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'|')));
    // The test never sets SIRA. The new row is looked up under 2, the number after the seeded 1.
    QCOMPARE(t.scalar(u"SELECT ADI FROM SIRKETTANIM WHERE SIRA = 2"_s).toString(), u"Şişecam"_s);
    QCOMPARE(name->text(), u"Şişecam"_s);

    bar->firstButton()->click();
    QCOMPARE(name->text(), u"Arçelik"_s);
    // The answer has to be scripted before the click, since the question is asked and answered
    // within it. No leaves both rows; the later yes leaves one.
    dialogs.answerYesNo(false);
    bar->deleteButton()->click();
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM SIRKETTANIM"_s).toInt(), 2);
    dialogs.answerYesNo(true);
    bar->deleteButton()->click();
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM SIRKETTANIM"_s).toInt(), 1);
    QCOMPARE(t.scalar(u"SELECT ADI FROM SIRKETTANIM"_s).toString(), u"Şişecam"_s);
    // With the shown record deleted, the editor moves on to the one that remains.
    QCOMPARE(name->text(), u"Şişecam"_s);
    // One question for each press of delete, the refused one included; saving added none.
    QCOMPARE(dialogs.shown().size(), 2);
    QCOMPARE(dialogs.shown().last().text, RecordCommandBar::deleteQuestion());
}

void TestUi::formKeepsEditsWhenSaveFails()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (1, 'Arçelik')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, companies());
    QLineEdit name;
    RecordCommandBar bar;
    RecordForm form(records, &bar, dialogs);
    form.addText(&name, u"ADI"_s);
    QVERIFY(records.reload());

    const QString tooLong(71, u'x'); // ADI holds 70 characters
    name.setText(tooLong);
    // save() collects the editor's text by itself, with no separate call to hand it over.
    QVERIFY(!records.save());
    QCOMPARE(dialogs.shown().size(), 1);
    QVERIFY2(dialogs.shown().first().text.startsWith(u"Kayıt yapılamadı"_s),
             qPrintable(dialogs.shown().first().text));
    // After the refusal the editor keeps all 71 characters for the operator to correct, while the
    // table still holds the old name.
    QCOMPARE(name.text(), tooLong);
    QCOMPARE(t.scalar(u"SELECT ADI FROM SIRKETTANIM"_s).toString(), u"Arçelik"_s);
    // Typed back to what was shown, the row has no edit left to write.
    name.setText(u"Arçelik"_s);
    QVERIFY(records.leave());
    QCOMPARE(records.state(), RecordScreen::State::Browse);
    // Still the one message from the failed save: leaving an unchanged row raises none.
    QCOMPARE(dialogs.shown().size(), 1);

    // A refused save must not block the record, so a name that fits is then written normally.
    name.setText(u"Arçelik A.Ş."_s);
    QVERIFY2(records.save(), qPrintable(dialogs.texts().join(u'|')));
    QCOMPARE(t.scalar(u"SELECT ADI FROM SIRKETTANIM"_s).toString(), u"Arçelik A.Ş."_s);
}

// The grid's highlight and the current record are one: keys and clicks in the grid move the
// record, the bar's moves move the highlight, and a row that cannot be left keeps both.
void TestUi::formGridFollowsTheRecord()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (1, 'Bir')"_s));
    QVERIFY(t.exec(u"INSERT INTO SIRKETTANIM (SIRA) VALUES (2)"_s)); // no name at all
    QVERIFY(t.exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (3, 'Üç')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, companies());
    QWidget screen;
    auto *name = new QLineEdit(&screen);
    auto *bar = new RecordCommandBar(&screen);
    auto *grid = new QTableView(&screen);
    auto *layout = new QVBoxLayout(&screen);
    for (QWidget *w : std::initializer_list<QWidget *>{bar, name, grid})
        layout->addWidget(w);
    RecordForm form(records, bar, dialogs);
    form.addText(name, u"ADI"_s);
    form.setGrid(grid, {{u"Sıra"_s, u"SIRA"_s}, {u"Adı"_s, u"ADI"_s}});
    QVERIFY(records.reload());
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), u"Adı"_s);
    QCOMPARE(grid->currentIndex().row(), 0);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(records.current(), 1);
    QCOMPARE(name->text(), QString());
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(records.current(), 2);
    QCOMPARE(name->text(), u"Üç"_s);
    // Passing a row without touching it writes nothing into it.
    QVERIFY(t.scalar(u"SELECT ADI FROM SIRKETTANIM WHERE SIRA = 2"_s).isNull());

    // A row chosen as a screen reader chooses it (a cell's "Toggle", which selects the row and
    // leaves the current index alone) becomes the current record too.
    const auto chooseAsAScreenReader = [grid](int row) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
        QAccessibleInterface *cell = table->tableInterface()->cellAt(row, 1);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    chooseAsAScreenReader(1);
    QCOMPARE(records.current(), 1);
    QCOMPARE(name->text(), QString());
    QCOMPARE(grid->currentIndex().row(), 1);

    bar->firstButton()->click();
    QCOMPARE(grid->currentIndex().row(), 0);
    QVERIFY(grid->selectionModel()->isRowSelected(0, {}));

    // A saved edit shows in the grid at once.
    name->setText(u"Birinci"_s);
    bar->saveButton()->click();
    QCOMPARE(grid->model()->index(0, 1).data().toString(), u"Birinci"_s);
    QCOMPARE(grid->currentIndex().row(), 0);

    // An edit the database refuses keeps the record and the highlight where they were.
    name->setText(QString(71, u'x'));
    for (int attempt = 1; attempt <= 2; ++attempt) { // and the refused edit is not forgotten
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(dialogs.shown().size(), attempt);
        QCOMPARE(records.current(), 0);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(name->text(), QString(71, u'x'));
    }
    QCoreApplication::processEvents(); // a screen reader's request comes from the event loop
    chooseAsAScreenReader(2);
    QCOMPARE(dialogs.shown().size(), 3);
    QCOMPARE(records.current(), 0);
    QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
    QVERIFY(!grid->selectionModel()->isRowSelected(2, {}));
    QCOMPARE(name->text(), QString(71, u'x'));
    // A click on another row says so once, and the highlight ends on the record.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.shown().size(), 4);
    QCOMPARE(records.current(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
    QVERIFY(!grid->selectionModel()->isRowSelected(2, {}));
}

// A command of the screen's own (an account choice filling other columns) edits the record and
// shows it in the editors; handing the editors over afterwards must not take that edit back.
void TestUi::formKeepsEditsTheScreenMade()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(
        t.exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI, ACIKLAMA) VALUES (1, 'Arçelik', 'eski')"_s));
    ScriptedDialogs dialogs;
    RecordScreen records(t.db(), dialogs, companies());
    QLineEdit name;
    QLineEdit note;
    // The form also works without a command bar.
    RecordForm form(records, nullptr, dialogs);
    form.addText(&name, u"ADI"_s);
    form.addText(&note, u"ACIKLAMA"_s);
    QVERIFY(records.reload());

    name.setText(u"Arçelik A.Ş."_s); // typed by the operator
    // Moves the typed name into the record first, so that refresh() has it to show again along
    // with the value set next.
    QVERIFY(records.collectEdits());
    records.setValue(u"ACIKLAMA"_s, u"yeni"_s); // made by the screen
    form.refresh();
    QCOMPARE(name.text(), u"Arçelik A.Ş."_s);
    QCOMPARE(note.text(), u"yeni"_s);
    // Saving hands the editors over once more, and both the typed name and the value set by the
    // screen have to survive it.
    QVERIFY2(records.save(), qPrintable(dialogs.texts().join(u'|')));
    QCOMPARE(t.scalar(u"SELECT ADI FROM SIRKETTANIM"_s).toString(), u"Arçelik A.Ş."_s);
    QCOMPARE(t.scalar(u"SELECT ACIKLAMA FROM SIRKETTANIM"_s).toString(), u"yeni"_s);
}

void TestUi::endProgramLeavesEveryLoop()
{
    QtDialogs dialogs;
    QEventLoop outer;
    QEventLoop inner; // as a modal screen's loop inside the main loop
    bool innerLeft = false;
    // The outer loop fires this timer, which queues the second one and then blocks in
    // inner.exec(). endProgram() therefore runs with both loops active. The second timer has to be
    // queued before inner.exec(), or nothing would end that loop.
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [&] { dialogs.endProgram(); });
        inner.exec();
        innerLeft = true;
    });
    outer.exec();
    // Reaching this line shows that the outer loop ended; the flag shows that the inner one
    // returned too.
    QVERIFY(innerLeft);
    QCoreApplication::processEvents(); // the queued exit finds no loop left to end
}

void TestUi::pickBoxEntriesAreListItemsNamedByTheirKey_data()
{
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<int>("keyColumn");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("entries");
    const QList<QStringList> terminals{{u"1"_s, u"Kapı 1"_s, u"127.0.0.1"_s},
                                       {u"2"_s, u"Kapı 2"_s, u"127.0.0.2"_s}};
    QTest::newRow("terminals by name, the second column")
        << QStringList{u"Cihaz No"_s, u"Cihaz Adı"_s, u"IP Adresi"_s} << 1 << terminals
        << QStringList{u"Kapı 1"_s, u"Kapı 2"_s};
    QTest::newRow("persons by number, the first column")
        << QStringList{u"Parmak İzi No"_s, u"Adı"_s, u"Soyadı"_s} << 0
        << QList<QStringList>{{u"25"_s, u"Ayşe"_s, u"Yılmaz"_s}, {u"7"_s, u"Veli"_s, u"Kaya"_s}}
        << QStringList{u"25"_s, u"7"_s};
    QTest::newRow("one column") << QStringList{u"Şirket Adı"_s} << 0
                                << QList<QStringList>{{u"Velindo"_s}} << QStringList{u"Velindo"_s};
}

// Screen readers and the desktop's test tools pick an entry of a drop-down by its name among the
// list items of its list: the key the box shows once the entry is chosen is one of them, and the
// column heads stay above the entries.
void TestUi::pickBoxEntriesAreListItemsNamedByTheirKey()
{
    QFETCH(QStringList, heads);
    QFETCH(int, keyColumn);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, entries);
    QWidget window;
    auto *box = new PickBox(heads, keyColumn, &window);
    box->setRows(rows);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(box->currentText(), QString());
    const QStringList items = listItemNames(box->view());
    for (const QString &entry : std::as_const(entries))
        QVERIFY2(items.contains(entry), qPrintable(items.join(u'|')));
    auto *shownHeads = box->view()->findChild<QHeaderView *>();
    QVERIFY(shownHeads && shownHeads->model() == box->model());
    QCOMPARE(shownHeads->count(), heads.size());
    box->setCurrentIndex(int(rows.size()) - 1);
    QCOMPARE(box->currentText(), entries.constLast());
    // Filled again, the box names no row until one is chosen.
    box->setRows(rows);
    QCOMPARE(box->currentIndex(), -1);
}

// Creates the QApplication that the cases reach as qApp and runs the slots. The .moc include below
// is needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestUi)
#include "tst_ui.moc"
