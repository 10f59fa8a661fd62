// The guarded terminal screens offscreen, and the main window's commands that open them.
#include "AdminRemovalDialog.h"
#include "ChooserBox.h"
#include "CommandMap.h"
#include "DataModule.h"
#include "DevicesFixture.h"
#include "FixedClock.h"
#include "ListItemNames.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "NameSyncDialog.h"
#include "PassageWorkWait.h"
#include "TerminalFactories.h"
#include "TerminalTransferDialog.h"
#include "TerminalUserDeleteDialog.h"
#include "TerminalWipeDialog.h"
#include "UserImportDialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {
using Make = std::function<std::unique_ptr<DeviceScreenFrame>(const DeviceScreenParts &)>;

// Wraps a screen's constructor so that the data table can hold it: the rows are built before the
// test has a fixture, and the screen is constructed only when frame() calls the function with its
// parts. The result converts to a pointer to DeviceScreenFrame, so one test body serves every
// screen type.
template<typename Screen>
Make make()
{
    return [](const DeviceScreenParts &parts) { return std::make_unique<Screen>(parts); };
}

// A fixture with its data module open and the screens' parts.
struct ScreenFixture : DevicesFixture
{
    // A member of the derived struct, so it is destroyed before the TestDatabase in DevicesFixture
    // from whose settings it was built.
    std::unique_ptr<DataModule> dm;
    TerminalFactories factories = TerminalFactories::network(t.settings());

    // Has to run before parts(), which dereferences dm. A test builds its screen after this, and
    // declares it after the fixture, so the screen goes first at the end of the test.
    bool open()
    {
        dm = std::make_unique<DataModule>(t.settings());
        QString error;
        return dm->open(&error);
    }
    DeviceScreenParts parts() { return {*dm, dialogs, factories}; }

    // The fixture's rows into BAGLANTI, where the screens read them.
    void registerRows()
    {
        // Uses what start() or the test has put into rows, so it does nothing when called too
        // early. PORTNO and DURUMU are the same for each row; the PASSWORD column carries the code
        // that tells the terminal families apart.
        for (const RegistryRow &r : std::as_const(rows))
            QVERIFY(t.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZNO, MAKINENO, CIHAZADI, IPADRES, "
                           u"IPPORT, PASSWORD, PORTNO, DURUMU) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           u"'Parmak İzi Okuyucu', 'Giriş')"_s,
                           {r.sira, r.cihazNo, r.makineNo, r.cihazAdi, r.ipAdres, r.ipPort,
                            r.password}));
    }
};

// Types `text` into the box and leaves it with Tab, as the operator would.
// (inserted as typed text: the test's key clicks know no Turkish letters).
void typeAndLeave(ChooserBox *box, const QString &text)
{
    // Keyboard focus is given only inside the active window, so callers show the screen, activate
    // it and wait for that before they type.
    box->setFocus();
    QVERIFY(box->lineEdit()->hasFocus());
    // With everything selected the insert replaces the old text instead of adding to it.
    box->lineEdit()->selectAll();
    box->lineEdit()->insert(text);
    // The key goes to whatever holds the focus, which was just checked to be this box. Leaving the
    // box matters: the tests read the chosen row only afterwards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!box->lineEdit()->hasFocus());
}
} // namespace

class TestDeviceScreens : public QObject
{
    Q_OBJECT
private slots:
    void frame_data();
    void frame();
    void typedKeyChoosesRow_data();
    void typedKeyChoosesRow();
    void wipeThroughTheScreen();
    void transferKeepsWindowAnswering();
    void commandsLeaveSmackBioLinksPolled_data();
    void commandsLeaveSmackBioLinksPolled();
};

// The boxes column lists the accessible names in the order in which frame() finds them, so adding,
// renaming or moving a box on a screen means changing its row here.
void TestDeviceScreens::frame_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("sync") << make<NameSyncDialog>()
                          << u"Bilgi Bilgilerini Cihazla Eşitleme Modülü"_s
                          << u"Bilgi Bilgilerini Cihazla Eşitle"_s << u"Cihazlara Veri Aktar"_s
                          << QStringList{u"Aktarılacak Cihazı Seçiniz"_s, u"Şifre Onayı"_s};
    QTest::newRow("import") << make<UserImportDialog>()
                            << u"Cihazdaki Bilgileri Programa Aktarma Modülü"_s
                            << u"Bilgi Bilgilerini Cihazla Getir"_s << u"Cihazlara Veri Aktar"_s
                            << QStringList{u"Bilgileri Alınacak Cihazı Seçiniz"_s, u"Şifre Onayı"_s};
    QTest::newRow("transfer") << make<TerminalTransferDialog>()
                              << u"Cihazlara Veri Aktarma Modülü"_s << u"Cihaz Bilgilerini Aktar"_s
                              << u"Cihazlara Veri Aktar"_s
                              << QStringList{u"Hangi Cihazdan Veri Alınacak ?"_s, u"Kişi Seçiniz"_s,
                                             u"Aktarılacak Cihazı Seçiniz"_s, u"Şifre Onayı"_s};
    QTest::newRow("delete") << make<TerminalUserDeleteDialog>() << u"Cihazdan Personel Bilgi Sil"_s
                            << u"Cihaz Bilgi Sil"_s
                            << u"Cihazdan Personel Parmak izi - Kart ve Şifre Bilg Sil"_s
                            << QStringList{u"Hangi Cihazdan Veri Alınacak ?"_s, u"Kişi Seçiniz"_s,
                                           u"Şifre Onayı"_s};
    QTest::newRow("admins") << make<AdminRemovalDialog>() << u"Seçilen Cihazdan Yönetici Kaldır"_s
                            << u"Cihazdan Yönetici Kaldır"_s
                            << u"Seçilen Cihazdan Yönetici Kaldır"_s
                            << QStringList{u"Hangi Cihazdan Veri Alınacak ?"_s, u"Şifre Onayı"_s};
    QTest::newRow("wipe") << make<TerminalWipeDialog>() << u"Seçilen Cihazdaki Tüm Bilgileri Sil"_s
                          << u"Cihaz Bilgi Sil"_s << u"Seçilen Cihazdaki Tüm Bilgileri Sil"_s
                          << QStringList{u"Hangi Cihazdan Veri Alınacak ?"_s, u"Şifre Onayı"_s};
}

// Caption, boxes named by their labels in screen order, buttons, and the status line as a label
// whose text is its accessible name.
void TestDeviceScreens::frame()
{
    // The local variable hides the make template of the same name; from here on make(...) calls
    // the function taken from the data row.
    QFETCH(Make, make);
    QFETCH(QString, button);
    QFETCH(QString, status);
    ScreenFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.open());
    // The screen is built but never shown, so the checks below concern what the constructor alone
    // has set up.
    auto screen = make(f.parts());
    QTEST(screen->windowTitle(), "caption");
    QStringList boxes;
    // findChildren walks the object tree, so the names come in the order of the children there and
    // not by their position on the screen.
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        // A chooser's own text box carries the chooser's name too: the chooser counts once.
        const bool ownBox = qobject_cast<QLineEdit *>(w) && qobject_cast<ChooserBox *>(w->parent());
        // Both choosers and free text boxes count, as long as they have an accessible name. For
        // the transfer screen this gives three choosers and the password box, four names in all.
        if ((qobject_cast<ChooserBox *>(w) || qobject_cast<QLineEdit *>(w)) && !ownBox
            && !w->accessibleName().isEmpty())
            boxes.append(w->accessibleName());
    }
    QTEST(boxes, "boxes");
    QCOMPARE(screen->findChild<QLineEdit *>(u"passwordEdit"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(screen->findChild<QPushButton *>(u"workButton"_s)->text(), button);
    QCOMPARE(screen->findChild<QPushButton *>(u"closeButton"_s)->text(), u"Kapat"_s);
    QCOMPARE(screen->findChild<QPushButton *>(u"reportButton"_s)->text(), u"Rapor Al"_s);
    auto *line = screen->findChild<QLabel *>(u"statusLabel"_s);
    QCOMPARE(line->text(), status);
    QCOMPARE(line->accessibleName(), status);
    // Opening a screen must not show any message by itself.
    QVERIFY(f.dialogs.texts().isEmpty());
}

// Rows count from 0, so Kapı 2, the second terminal, is row 1, and -1 means that nothing was
// chosen. The number 25 is expected at row 1 although its person is added first: a row cannot be
// read off the order in which the test adds people.
void TestDeviceScreens::typedKeyChoosesRow_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::newRow("terminal name") << u"terminalBox"_s << u"Kapı 2"_s << 1;
    QTest::newRow("unknown terminal") << u"terminalBox"_s << u"Kapı 9"_s << -1;
    QTest::newRow("letter case counts") << u"terminalBox"_s << u"kapı 2"_s << -1;
    QTest::newRow("person number") << u"personBox"_s << u"25"_s << 1;
    // Only a whole match chooses: 2 is the start of 25 but selects nobody.
    QTest::newRow("part of a number") << u"personBox"_s << u"2"_s << -1;
}

void TestDeviceScreens::typedKeyChoosesRow()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, row);
    ScreenFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({u"ZKSOFTWARE"_s, u"SMACKBIO"_s}));
    f.registerRows();
    f.addPerson(1, 25, u"Ayşe"_s, u"Yılmaz"_s);
    f.addPerson(2, 7, u"Veli"_s, u"Kaya"_s);
    QVERIFY(f.open());
    TerminalUserDeleteDialog screen(f.parts());
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *chooser = screen.findChild<ChooserBox *>(box);
    // The grid under the box reads to screen readers as list items, a row's key among them.
    QVERIFY(
        listItemNames(chooser->view()).contains(box == u"terminalBox"_s ? u"Kapı 2"_s : u"25"_s));
    typeAndLeave(chooser, typed);
    QCOMPARE(chooser->chosenRow(), row);
    if (row >= 0)
        QCOMPARE(chooser->currentIndex(), row);
    QCOMPARE(chooser->currentText(), typed);
    // Choosing in the grid moves on: from the terminal to the person, from there to the password.
    auto *terminal = screen.findChild<ChooserBox *>(u"terminalBox"_s);
    terminal->setFocus();
    terminal->setCurrentIndex(0);
    emit terminal->activated(0);
    QCOMPARE(QApplication::focusWidget(), screen.findChild<ChooserBox *>(u"personBox"_s));
}

// The operator chooses the terminal by typing its name, types the password and presses the
// button: the terminal is empty afterwards and the status line says so.
void TestDeviceScreens::wipeThroughTheScreen()
{
    ScreenFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({u"ZKSOFTWARE"_s}));
    f.registerRows();
    // Gives the terminal a user with a template, so that the empty list after the work proves
    // something.
    f.enrol(0, u"7"_s, u"Ayşe"_s, 0, 1);
    QVERIFY(f.open());
    TerminalWipeDialog screen(f.parts());
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    typeAndLeave(screen.findChild<ChooserBox *>(u"terminalBox"_s), u"Kapı 1"_s);
    QTest::keyClicks(screen.findChild<QLineEdit *>(u"passwordEdit"_s), u"35723572"_s);
    // click() runs the connected work before it returns, which is why the terminal and the status
    // line can be checked at once.
    screen.findChild<QPushButton *>(u"workButton"_s)->click();
    QVERIFY(f.emulator.userLines(0).isEmpty());
    auto *line = screen.findChild<QLabel *>(u"statusLabel"_s);
    QCOMPARE(line->text(), u"Cihazdaki Tüm Bilgi Silindi"_s);
    QCOMPARE(line->accessibleName(), line->text());
    // A wrong password would have ended the program, so this also shows that the typed one was
    // accepted.
    QVERIFY(!f.dialogs.programEnded());
    QVERIFY(screen.isVisible());
    screen.findChild<QPushButton *>(u"closeButton"_s)->click();
    QVERIFY(!screen.isVisible());
}

// A long copy reports its progress on the bar, the window paints meanwhile, takes no clicks,
// and cannot be closed before the copy ends.
void TestDeviceScreens::transferKeepsWindowAnswering()
{
    ScreenFixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.start({u"ZKSOFTWARE"_s, u"ZKSOFTWARE"_s}));
    f.registerRows();
    constexpr int kUsers = 60;
    for (int u = 1; u <= kUsers; ++u)
        f.enrol(0, QString::number(u), u"Kişi"_s, 0, 0);
    QVERIFY(f.open());
    TerminalTransferDialog screen(f.parts());
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    typeAndLeave(screen.findChild<ChooserBox *>(u"sourceBox"_s), u"Kapı 1"_s);
    typeAndLeave(screen.findChild<ChooserBox *>(u"destinationBox"_s), u"Kapı 2"_s);
    screen.findChild<QLineEdit *>(u"passwordEdit"_s)->setText(u"35723572"_s);
    int ticksWhileWorking = 0;
    bool stayedOpen = true;
    // A click in the window meanwhile reaches nothing: not the other buttons, not the boxes
    // that name the terminals being copied.
    auto *report = screen.findChild<QPushButton *>(u"reportButton"_s);
    QSignalSpy reportClicks(report, &QPushButton::clicked);
    QTimer during;
    during.setInterval(0);
    connect(&during, &QTimer::timeout, &screen, [&] {
        if (!screen.isWorking())
            return;
        ++ticksWhileWorking;
        screen.reject();
        stayedOpen = stayedOpen && screen.isVisible();
        QTest::mouseClick(report, Qt::LeftButton);
    });
    during.start();
    screen.findChild<QPushButton *>(u"workButton"_s)->click();
    during.stop();
    QVERIFY(ticksWhileWorking > 0);
    QVERIFY(stayedOpen);
    QCOMPARE(reportClicks.size(), 0);
    QTest::mouseClick(report, Qt::LeftButton);
    QCOMPARE(reportClicks.size(), 1);
    QCOMPARE(f.emulator.userLines(1).size(), kUsers);
    auto *bar = screen.findChild<QProgressBar *>(u"progressBar"_s);
    QCOMPARE(bar->maximum(), kUsers);
    QCOMPARE(bar->value(), kUsers);
    QCOMPARE(screen.findChild<QLabel *>(u"statusLabel"_s)->text(), u"Cihaza Veriler Aktarıldı"_s);
}

void TestDeviceScreens::commandsLeaveSmackBioLinksPolled_data()
{
    QTest::addColumn<int>("screen");
    using S = CommandMap::Screen;
    QTest::newRow("transfer") << int(S::DeviceTransfer);
    QTest::newRow("delete") << int(S::DevicePersonDelete);
    QTest::newRow("admins") << int(S::DeviceAdminRemove);
    QTest::newRow("wipe") << int(S::DeviceClear);
    QTest::newRow("sync") << int(S::ProgramToDeviceSync);
    QTest::newRow("import") << int(S::DeviceToProgram);
}

// The commands open their screens from the menu. The main window's SmackBio links 1 and 2 used
// to be closed before some of them, which left those turnstiles unanswered until the program
// started again; a screen now borrows only the terminal it talks to, and only while it does.
void TestDeviceScreens::commandsLeaveSmackBioLinksPolled()
{
    QFETCH(int, screen);
    ScreenFixture f;
    QVERIFY(f.t.isValid());
    // The main window connects with each row's IPPORT, so these listen on ports of their own.
    QList<EmulatedTerminalConfig> terminals;
    for (int i = 0; i < 2; ++i)
        terminals.append({u"t%1"_s.arg(i), u"smackbio"_s, QHostAddress::LocalHost, 0});
    QVERIFY(f.emulator.start(terminals, QString()));
    for (int i = 0; i < 2; ++i) {
        RegistryRow row;
        row.sira = row.cihazNo = row.makineNo = i + 1;
        row.cihazAdi = u"Kapı %1"_s.arg(i + 1);
        row.ipAdres = u"127.0.0.1"_s;
        row.ipPort = QString::number(f.emulator.port(i));
        row.password = u"SMACKBIO"_s;
        f.rows.append(row);
    }
    f.registerRows();
    f.addPerson(1, 25, u"Ayşe"_s, u"Yılmaz"_s);
    QVERIFY(f.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', "
                     u"'Online')"_s));
    QVERIFY(f.open());
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 30));
    FixedClock clock(when);
    const auto signIn = [&f](QWidget *) {
        f.dm->session().loginAccepted = true;
        f.dm->session().activeInstitutionCode = u"1"_s;
    };
    auto window = MainWindowWiring::create(*f.dm, f.dialogs, signIn, &clock);
    QVERIFY(window->start());
    const auto presentAtBoth = [&f, &when](int second) {
        PresentRequest request;
        request.user = u"25"_s;
        request.setTime(when.addSecs(second));
        return f.emulator.present(0, request) && f.emulator.present(1, request);
    };
    const auto passages = [&f] { return f.t.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(); };
    QVERIFY(presentAtBoth(1));
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(passages(), 2);

    QString opened;
    QTimer::singleShot(0, window.get(), [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            modal->findChild<QPushButton *>(u"closeButton"_s)->click();
        }
    });
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    for (int i = 0; i < commands.size(); ++i) {
        if (int(commands.at(i).screen) == screen) {
            QVERIFY(window->commandAction(i)->isEnabled());
            window->commandAction(i)->trigger();
        }
    }
    QVERIFY(!opened.isEmpty());
    QCOMPARE(f.dm->session().terminalFamily, TerminalFamily::SmackBio);
    QVERIFY(presentAtBoth(2));
    QVERIFY(PassageWorkWait::tick(*window));
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(passages(), 4);
}

// The screens are widgets and need a full application object, unlike the tests of the work alone.
QTEST_MAIN(TestDeviceScreens)
#include "tst_devicescreens.moc"
