#include "ProgressStrip.h"
#include "ProgressWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A screen with a strip and the button that starts its work, as the long-work screens have.
struct Screen
{
    QWidget window;
    QPushButton *start = new QPushButton(u"Başlat"_s, &window);
    ProgressStrip *strip;

    Screen(ProgressStrip::Shown shown, bool withText)
        : strip(new ProgressStrip(u"İşlem Durumu"_s, shown, withText, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(start);
        layout->addWidget(strip);
        window.show();
    }
};

} // namespace

class TestProgressStrip : public QObject
{
    Q_OBJECT
private slots:
    void barFollowsTheRunToItsEnd_data();
    void barFollowsTheRunToItsEnd();
    void inputDuringTheRunStartsNothing();
    void newTextIsPaintedAtOnce();
    void windowTheWorkOpensTakesInput();
    void cancelReachesTheJobBetweenSteps();
    void progressWindowComesUpOnlyForASlowRun();
};

void TestProgressStrip::barFollowsTheRunToItsEnd_data()
{
    using S = ProgressStrip::Shown;
    QTest::addColumn<S>("shown");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QList<qint64>>("dones"); // reported in this order; none: the run only tells
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("barWhileRunning");
    QTest::addColumn<bool>("barAfter");
    QTest::addColumn<int>("value"); // the bar's value after the run

    QTest::newRow("shown while counting")
        << S::WhileRunning << qint64(4) << QList<qint64>{0, 1, 2, 3, 4} << QString() << true
        << false << 4;
    QTest::newRow("a run that only tells shows no bar")
        << S::WhileRunning << qint64(0) << QList<qint64>{} << u"Cihaza Bağlanıyor"_s << false
        << false << 0;
    QTest::newRow("kept after a run that got somewhere")
        << S::WhileRunningOrCounted << qint64(3) << QList<qint64>{0, 1, 2} << QString() << true
        << true << 2;
    QTest::newRow("gone after a run that wrote nothing")
        << S::WhileRunningOrCounted << qint64(3) << QList<qint64>{0} << QString() << true << false
        << 0;
    // A copy of the users, then of as many fingerprint templates: the second pass starts the bar
    // again, with the same total.
    QTest::newRow("a second pass starts the bar again")
        << S::Always << qint64(3) << QList<qint64>{1, 2, 3, 1, 2} << u"Gönderilen: 1 / 1"_s << true
        << true << 2;
    QTest::newRow("always shown, also idle")
        << S::Always << qint64(0) << QList<qint64>{} << QString() << true << true << 0;
}

void TestProgressStrip::barFollowsTheRunToItsEnd()
{
    QFETCH(ProgressStrip::Shown, shown);
    QFETCH(qint64, total);
    QFETCH(QList<qint64>, dones);
    QFETCH(QString, text);
    QFETCH(bool, barWhileRunning);
    QFETCH(bool, barAfter);
    QFETCH(int, value);

    Screen screen(shown, !text.isEmpty());
    QList<qint64> seen;
    connect(screen.strip, &ProgressStrip::stepped, screen.strip,
            [&](const ProgressStep &step) { seen.append(step.done); });
    bool barDuring = false;
    QVERIFY(screen.strip->run([&](const Progress &progress) {
        QVERIFY(screen.strip->isRunning());
        if (!text.isEmpty())
            progress.tell(text);
        for (qint64 done : dones)
            progress.report(done, total);
        barDuring = screen.strip->bar()->isVisible();
    }));
    QVERIFY(!screen.strip->isRunning());
    QCOMPARE(barDuring, barWhileRunning);
    QCOMPARE(screen.strip->bar()->isVisible(), barAfter);
    QCOMPARE(screen.strip->bar()->value(), value);
    if (total > 0)
        QCOMPARE(screen.strip->bar()->maximum(), int(total));
    QCOMPARE(screen.strip->bar()->accessibleName(), u"İşlem Durumu"_s);
    if (!text.isEmpty()) {
        // The text stays after the run.
        QCOMPARE(screen.strip->findChild<QLabel *>(u"progressLabel"_s)->text(), text);
        seen.removeFirst();
    }
    QCOMPARE(seen, dones);
}

// The window paints while the work holds its thread, and nothing the operator clicks or types
// in it starts anything inside the run; once the run is over, input counts again.
void TestProgressStrip::inputDuringTheRunStartsNothing()
{
    Screen screen(ProgressStrip::Shown::WhileRunning, false);
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    int starts = 0;
    int refusedInside = 0;
    int ticks = 0;
    QTimer during;
    during.setInterval(0);
    connect(&during, &QTimer::timeout, &screen.window, [&] { ticks += screen.strip->isRunning(); });
    const auto job = [&](const Progress &progress) {
        ++starts;
        for (int i = 0; i <= 10; ++i) {
            QThread::msleep(10); // work that holds the thread
            progress.report(i, 10);
            if (i == 5) {
                QTest::mouseClick(screen.start, Qt::LeftButton);
                screen.start->setFocus();
                QTest::keyClick(screen.start, Qt::Key_Space);
                refusedInside += screen.strip->run([](const Progress &) {}) ? 0 : 1;
            }
        }
    };
    connect(screen.start, &QPushButton::clicked, screen.strip, [&] { screen.strip->run(job); });
    QSignalSpy clicks(screen.start, &QPushButton::clicked);
    during.start();
    QTest::mouseClick(screen.start, Qt::LeftButton);
    during.stop();
    QCOMPARE(clicks.size(), 1); // the click and the key inside the run never reached the button
    QCOMPARE(starts, 1);
    QCOMPARE(refusedInside, 1);
    QVERIFY(ticks > 0);
    QCOMPARE(screen.strip->bar()->value(), 10);
    QTest::mouseClick(screen.start, Qt::LeftButton);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(starts, 2);
}

// A terminal screen tells "Cihazdan Veri Alınıyor Lütfen Bekleyiniz" and then waits long for the
// terminal: the window must have painted that text before the wait, however soon it came.
void TestProgressStrip::newTextIsPaintedAtOnce()
{
    Screen screen(ProgressStrip::Shown::WhileRunning, true);
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, &screen.window, [&] { ++turns; });
    turn.start();
    QList<int> turnsAfterEachText;
    screen.strip->run([&](const Progress &progress) {
        for (const QString &text : {u"Cihaza Bağlanıyor"_s, u"Cihaza Bağlandı"_s,
                                    u"Cihazdan Veri Alınıyor Lütfen Bekleyiniz"_s}) {
            const int before = turns;
            progress.tell(text);
            turnsAfterEachText.append(turns - before);
            progress.tell(text); // the same text again is no news
            turnsAfterEachText.append(turns - before);
        }
    });
    QCOMPARE(turnsAfterEachText, (QList<int>{1, 1, 1, 1, 1, 1}));
    QCOMPARE(screen.strip->findChild<QLabel *>(u"progressLabel"_s)->text(),
             u"Cihazdan Veri Alınıyor Lütfen Bekleyiniz"_s);
}

// A question the work asks comes in a window of its own, which must answer or the run would
// never end.
void TestProgressStrip::windowTheWorkOpensTakesInput()
{
    Screen screen(ProgressStrip::Shown::WhileRunning, false);
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    int answered = 0;
    screen.strip->run([&](const Progress &progress) {
        progress.report(0, 1);
        QDialog question(&screen.window);
        auto *yes = new QPushButton(u"Evet"_s, &question);
        connect(yes, &QPushButton::clicked, &question, [&] { ++answered; });
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        QTest::mouseClick(yes, Qt::LeftButton);
        progress.report(1, 1);
    });
    QCOMPARE(answered, 1);
}

void TestProgressStrip::cancelReachesTheJobBetweenSteps()
{
    Screen screen(ProgressStrip::Shown::WhileRunning, false);
    QList<int> saved;
    int brokenOff = 0;
    // Comes from the event loop the strip lets run, as a click on a cancel button would.
    QTimer::singleShot(0, screen.strip, [&] { screen.strip->cancel(); });
    screen.strip->run([&](const Progress &progress) {
        progress.setOnCancel([&] { ++brokenOff; });
        for (int i = 0; i < 10 && !progress.cancelRequested(); ++i) {
            saved.append(i);
            progress.report(i + 1, 10);
        }
    });
    QCOMPARE(saved, QList<int>{0});
    QCOMPARE(brokenOff, 1);
    screen.strip->cancel(); // no run: nothing
    QCOMPARE(brokenOff, 1);

    // The next run starts afresh.
    saved.clear();
    screen.strip->run([&](const Progress &progress) {
        for (int i = 0; i < 3 && !progress.cancelRequested(); ++i)
            saved.append(i);
    });
    QCOMPARE(saved, (QList<int>{0, 1, 2}));
}

// Printing asks for a printer inside the run, before its first step: the window must not come
// up over that dialog while the operator is still choosing, only once pages go out slowly.
void TestProgressStrip::progressWindowComesUpOnlyForASlowRun()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const auto shown = [&owner] {
        const auto *window = owner.findChild<ProgressWindow *>(u"progressWindow"_s);
        return window && window->isVisible();
    };
    bool shownWhileChoosing = true;
    bool shownWhenSlow = false;
    ProgressWindow window(u"Rapor yazdırılıyor..."_s, &owner);
    QVERIFY(window.run([&](const Progress &progress) {
        // The operator choosing a printer; longer than the four seconds after which Qt's own
        // progress dialog comes up by itself.
        QTest::qWait(4300);
        shownWhileChoosing = shown();
        progress.report(0, 3);
        QTest::qWait(600);
        progress.report(1, 3);
        shownWhenSlow = shown();
        progress.report(3, 3);
    }));
    QVERIFY(!shownWhileChoosing);
    QVERIFY(shownWhenSlow);
    QCOMPARE(window.windowTitle(), u"Lütfen Bekleyiniz"_s);
    QVERIFY(!shown());

    // A run that ends at once shows nothing.
    bool shownForAQuickRun = true;
    QVERIFY(window.run([&](const Progress &progress) {
        progress.report(0, 1);
        progress.report(1, 1);
        shownForAQuickRun = shown();
    }));
    QVERIFY(!shownForAQuickRun);
}

QTEST_MAIN(TestProgressStrip)
#include "tst_progressstrip.moc"
