/*
 * Triggers each messaging command of the main window and checks which modal screen opens and which
 * sender it shows. A session with the second institution active is prepared first, so the sender
 * has to come from that row and not simply from the first one. Since a modal screen blocks the
 * trigger, a timer reads the screen and closes it from within its own event loop.
 */
#include "CommandMap.h"
#include "DataModule.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "MessagingFixture.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

class TestMessagingMenu : public QObject
{
    Q_OBJECT
private slots:
    void commandOpensItsScreen_data();
    void commandOpensItsScreen();
};

void TestMessagingMenu::commandOpensItsScreen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sender"); // what "Kimden" shows; "-" for a screen without it
    QTest::newRow("account") << u"Sms Hesap Tanım"_s << u"Sms Hesabı Tanımlama"_s << u"-"_s;
    QTest::newRow("bulk SMS") << u"Toplu Sms Gönder"_s << u"Toplu Sms Atma İşlemi"_s
                              << u"İkinci Kurum"_s;
    QTest::newRow("bulk e-mail") << u"Toplu Mail Gönder"_s << u"Toplu Mail Gönderme İşlemi"_s
                                 << u"iki@kurum.com"_s;
}

void TestMessagingMenu::commandOpensItsScreen()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, sender);
    TestDatabase db;
    QVERIFY(db.isValid());
    // The active institution is the second: its title and address are the sender.
    QVERIFY(db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, EMAIL) VALUES"
                    " (1, 'Birinci Kurum', 'bir@kurum.com')"_s));
    QVERIFY(db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, EMAIL) VALUES"
                    " (2, 'İkinci Kurum', 'iki@kurum.com')"_s));
    DataModule dm(db.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    ScriptedDialogs dialogs;
    // The callback takes the place of a login by writing the session directly: accepted, with
    // institution 2 active.
    auto window = MainWindowWiring::create(dm, dialogs, [&dm](QWidget *) {
        dm.session().loginAccepted = true;
        dm.session().activeInstitutionCode = u"2"_s;
    });
    QVERIFY(window->start());

    int index = -1;
    for (int i = 0; i < CommandMap::commands().size(); ++i) {
        if (CommandMap::commands().at(i).text == command)
            index = i;
    }
    // Must come before commandAction(), which would otherwise be asked for index -1 when the text
    // is unknown.
    QVERIFY(index >= 0);
    QAction *action = window->commandAction(index);
    QVERIFY(action->isEnabled());

    QString seenTitle, seenSender;
    // Has to be running before the trigger, which returns only once the screen is closed.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Nothing is open yet; the next tick, 10 ms later, looks again.
        if (!modal)
            return;
        seenTitle = modal->windowTitle();
        auto *senderEdit = modal->findChild<QLineEdit *>(u"senderEdit"_s);
        seenSender = senderEdit ? senderEdit->text() : u"-"_s;
        // Ends the screen's event loop, so the trigger returns.
        modal->reject();
    });
    closer.start();
    action->trigger();
    closer.stop();
    // If no screen opened, the title is still empty and this fails instead of hanging.
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenSender, sender);
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

QTEST_MAIN(TestMessagingMenu)
#include "tst_messagingmenu.moc"
