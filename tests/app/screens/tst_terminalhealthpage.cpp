// The terminal health page offscreen, opened from the terminal grid of the main window with its
// real parts, against an in-process emulator whose clock runs an hour ahead.
#include "CommandMap.h"
#include "DataModule.h"
#include "EmulatorHost.h"
#include "FixedClock.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "ScriptedDialogs.h"
#include "TerminalHealthModel.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The one test is a chain of three visits to the page and its order matters: the first leaves the
// mark that the second clears, and the third starts from the clock that was set.
class TestTerminalHealthPage : public QObject
{
    Q_OBJECT
private slots:
    void gridOpensThePageAndSetClockClearsTheMark();
};

void TestTerminalHealthPage::gridOpensThePageAndSetClockClearsTheMark()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // The window and the emulator get the same fixed time, so the drift is exactly the offset set
    // below, however long the test takes.
    FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    EmulatorHost emulator;
    // Port 0 lets the system pick a free port; emulator.port() reads it back for the terminal's
    // row.
    QVERIFY(emulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    emulator.setBaseTime(clock.now());
    EmulatorFaults faults;
    faults.clockOffsetSecs = 3600;
    emulator.setFaults(0, faults);
    QVERIFY(db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', "
                    "'Online')"_s));
    QVERIFY(db.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD, "
                    "DURUMU, BAUDRATE) VALUES (1, 'Turnike 1', '127.0.0.1', ?, "
                    "'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş', 115200)"_s,
                    {QString::number(emulator.port())}));
    DataModule dm(db.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    ScriptedDialogs dialogs;
    // This function stands in for the sign-in screen: it fills in the session and returns, so no
    // dialog blocks start().
    auto window = MainWindowWiring::create(
        dm, dialogs,
        [&dm](QWidget *) {
            dm.session().loginAccepted = true;
            dm.session().activeInstitutionCode = u"1"_s;
        },
        &clock);
    QVERIFY(window->start());
    window->show();
    auto *grid = window->findChild<QTableView *>(u"terminalGrid"_s);
    const QModelIndex name = grid->model()->index(0, 0);
    QCOMPARE(name.data().toString(), u"Turnike 1"_s); // nothing drifts that was not read

    // On the page: the family the page's own rule set, the table's texts, then "Saati Eşitle".
    struct Seen
    {
        TerminalFamily family = TerminalFamily::ZkTeco;
        // The texts are copied while the page is up, because they are compared only after it has
        // closed.
        QString drift, afterSet, message, link;
    } seen;
    // Has to be called before the page is opened. The page is modal and blocks its opener, and the
    // timer fires in the page's own event loop. setClock is copied because the function has
    // returned by then.
    const auto onPage = [&](bool setClock) {
        QTimer::singleShot(0, window.get(), [&, setClock] {
            QWidget *page = QApplication::activeModalWidget();
            if (!page || page->objectName() != u"terminalHealthDialog"_s)
                return;
            seen.family = dm.session().terminalFamily;
            auto *table = page->findChild<QTableView *>(u"terminalHealthTable"_s);
            const auto cell = [table](int column) {
                return table->model()->index(0, column).data().toString();
            };
            seen.drift = cell(TerminalHealthModel::SaatFarki);
            seen.link = cell(TerminalHealthModel::Baglanti);
            if (setClock) {
                // click() returns after the connected slots have run, so the cell and the message
                // are read at once.
                page->findChild<QPushButton *>(u"setClockButton"_s)->click();
                seen.afterSet = cell(TerminalHealthModel::SaatFarki);
                seen.message = page->findChild<QLabel *>(u"terminalHealthMessage"_s)->text();
            }
            // Closing the page ends its event loop and lets the test go on.
            page->findChild<QPushButton *>(u"closeButton"_s)->click();
        });
    };

    // By keyboard: Enter on the grid.
    onPage(false);
    grid->setFocus();
    grid->setCurrentIndex(name);
    // The key press returns only when the page has closed, so seen is filled by the next line.
    QTest::keyClick(grid, Qt::Key_Return);
    // The page reads the clocks between the ticks, which go on while it is open.
    QCOMPARE(seen.family, TerminalFamily::ZkTeco);
    // The offset of 3600 seconds appears with a dot for the thousands, as Turkish writes it.
    QCOMPARE(seen.drift, u"3.600 sn ileri"_s);
    QCOMPARE(seen.link, u"Bağlandı"_s);
    QCOMPARE(dm.session().terminalFamily, TerminalFamily::ZkTeco);
    QVERIFY2(name.data().toString().startsWith(u"⚠"_s), qPrintable(name.data().toString()));
    QVERIFY(name.data(Qt::ToolTipRole).toString().contains(u"3.600 sn ileri"_s));

    // By the grid's pop-up menu: "Saati Eşitle" brings the clock to the computer's.
    onPage(true);
    auto *action = grid->findChild<QAction *>(u"terminalHealthAction"_s);
    // A missing action fails here, before it would be triggered through a null pointer.
    QVERIFY(grid->actions().contains(action));
    action->trigger();
    // The first visit only read the clock, so the drift is still there when the page opens again.
    QCOMPARE(seen.drift, u"3.600 sn ileri"_s);
    QCOMPARE(seen.afterSet, u"yok"_s);
    QVERIFY2(seen.message.contains(u"eşitlendi"_s), qPrintable(seen.message));
    QCOMPARE(name.data().toString(), u"Turnike 1"_s);
    QVERIFY(name.data(Qt::ToolTipRole).toString().isEmpty());

    // From "Cihaz Bağlantı Ayarları": its "Cihaz Durumu" closes it, then the page opens by its
    // own command.
    faults.clockOffsetSecs = -90;
    // The second visit set the clock, so a new offset is needed. A negative one puts the terminal
    // behind: -90 shows as "90 sn geri".
    emulator.setFaults(0, faults);
    // Cleared so that a value from an earlier visit cannot satisfy the checks below.
    seen = Seen();
    QString settingsSeen;
    // Two modal windows follow each other here, so a repeating timer looks for whichever is up,
    // where a single shot would meet only one.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, window.get(), [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->windowTitle() == u"Cihaz Bağlantı Ayarları"_s) {
            settingsSeen = modal->windowTitle();
            modal->findChild<QPushButton *>(u"healthPageButton"_s)->click();
        } else if (modal && modal->objectName() == u"terminalHealthDialog"_s) {
            // Stopped first, so that a later tick does not answer the same page twice.
            watcher.stop();
            onPage(false);
        }
    });
    watcher.start();
    // The command is found by its screen and not by a fixed index, so the list may be reordered.
    const auto &commands = CommandMap::commands();
    for (int i = 0; i < commands.size(); ++i) {
        if (commands.at(i).screen == CommandMap::Screen::TerminalSettings)
            window->runCommand(i);
    }
    // The check is retried with events running, because the page may still have to open after the
    // settings window has closed.
    QTRY_COMPARE(seen.drift, u"90 sn geri"_s);
    QCOMPARE(settingsSeen, u"Cihaz Bağlantı Ayarları"_s);
    QCOMPARE(seen.family, TerminalFamily::ZkTeco);
    QCOMPARE(dm.session().terminalFamily, TerminalFamily::ZkTeco);
}

QTEST_MAIN(TestTerminalHealthPage)
#include "tst_terminalhealthpage.moc"
