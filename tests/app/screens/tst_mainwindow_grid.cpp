/*
 * Checks the passage model both alone and through a started window, then the details, the
 * allowance boxes and the terminal grid that hang on the same data. The passage model reads ISLEM
 * newest key first, a page at a time, and lets rows go beyond a bound; the tests count rows and
 * compare keys to show that none is lost, doubled or split from others with its key. Key order
 * stands in for arrival order throughout, so the inserted SIRAKOD values decide which row a test
 * finds at which index. Window tests insert their first rows before startedWindow() and announce
 * later ones with passageRecorded().
 */
#include "PassageTableModel.h"
#include "PhotoView.h"
#include "TerminalGridModel.h"
#include "tst_mainwindow_fixture.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>

// The passage grid, the current row's details and the terminal grid.
class TestMainWindowGrid : public MainWindowTestCase
{
    Q_OBJECT
private slots:
    // Qt Test runs this pair around every test function and every data row, so rows inserted for
    // one data row are gone in the next.
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    void pagesReadEveryRowOnceAcrossEqualKeys();
    void newPassageComesOnTopWithoutReread();
    void gridHoldsBoundedRowsAsPassagesCome();
    void forgettingKeepsCurrentRowAndWholeKeys_data();
    void forgettingKeepsCurrentRowAndWholeKeys();
    void windowSlidesAndHoldsWholeKeys_data();
    void windowSlidesAndHoldsWholeKeys();
    void scrollingSlidesTheGridInPlace();
    void deleteRowOnlyOnYes_data();
    void deleteRowOnlyOnYes();
    void terminalGridColours();
    void currentRowShowsPersonPhotoAndTexts();
    void allowancePanelFollowsCurrentRow_data();
    void allowancePanelFollowsCurrentRow();

private:
    // Kept out of the private slots, which Qt Test would run as tests.
    void insertLog(int newest);
};

void TestMainWindowGrid::pagesReadEveryRowOnceAcrossEqualKeys()
{
    // 1..450 newest first puts key 251 at the end of the first page; two more rows share it.
    insertPassages(1, 450);
    insertPassages(251, 251);
    insertPassages(251, 251);
    PassageTableModel model(*m_dm);
    QVERIFY(model.reload());
    QCOMPARE(model.value(0, PassageTableModel::Sirakod).toInt(), 450);
    // The first page may run over by two: all three rows of key 251 belong to it, since a next
    // page that starts below the last key would otherwise miss the rest.
    QVERIFY(model.rowCount() <= PassageTableModel::PageSize + 2);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    // 450 keys and two extra rows of key 251.
    QCOMPARE(model.rowCount(), 452);
    QMap<int, int> seen;
    // Starts above any key, so the first row passes the order check. Equal neighbours are allowed
    // because of the shared key.
    int previous = INT_MAX;
    for (int row = 0; row < model.rowCount(); ++row) {
        const int key = model.value(row, PassageTableModel::Sirakod).toInt();
        QVERIFY(key <= previous);
        previous = key;
        ++seen[key];
    }
    QCOMPARE(seen.size(), 450);
    QCOMPARE(seen.value(251), 3);
    QVERIFY(model.errorText().isEmpty());
}

void TestMainWindowGrid::newPassageComesOnTopWithoutReread()
{
    insertPassages(1, 300);
    auto window = startedWindow();
    PassageTableModel *model = window->passageModel();
    // Everything is read first, so that a reread from the first page would show as a smaller row
    // count.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QCOMPARE(model->rowCount(), 300);
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    // A row well away from the top, so that finding row 0 current later proves that the grid
    // moved.
    grid->setCurrentIndex(model->index(120, 0));

    // Made after loading, so it counts just the resets caused by the new passages.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    insertPassage(301, u"7"_s, u"Çıkış"_s, u"Çıkış İzni Verildi Teşekkürler"_s);
    insertPassage(302, u"7"_s, u"Giriş"_s, u"Giriş Reddedildi"_s);
    // One call has to bring in both rows, 301 and 302, with the newer on top.
    window->passageRecorded();

    QCOMPARE(resets.count(), 0);
    QCOMPARE(model->rowCount(), 302);
    QCOMPARE(model->value(0, PassageTableModel::Sirakod).toInt(), 302);
    QCOMPARE(model->value(1, PassageTableModel::Sirakod).toInt(), 301);
    QCOMPARE(model->value(2, PassageTableModel::Sirakod).toInt(), 300);
    QCOMPARE(grid->currentIndex().row(), 0);
    auto *aciklama = window->findChild<QPlainTextEdit *>(u"aciklamaMemo"_s);
    QCOMPARE(aciklama->toPlainText(), u"Giriş Reddedildi"_s);
    QCOMPARE(model->data(model->index(0, PassageTableModel::IslemTipi)).toString(), u"Giriş"_s);
    QVERIFY(!model->data(model->index(0, PassageTableModel::IslemTipi), Qt::DecorationRole)
                 .value<QIcon>()
                 .isNull());
    QVERIFY(!model->data(model->index(0, PassageTableModel::Aciklama), Qt::DecorationRole)
                 .value<QIcon>()
                 .isNull());

    window->passageRecorded(); // nothing new
    // Rows already held must not be added a second time.
    QCOMPARE(model->rowCount(), 302);
}

// A window that runs long holds no more than kMostRows: the rows scrolled to long ago are let
// go when passages come on top, the newest stay on top with the current row and its details,
// and scrolling down reads the forgotten ones again by key, each once, in order.
void TestMainWindowGrid::gridHoldsBoundedRowsAsPassagesCome()
{
    const int most = PassageTableModel::kMostRows;
    insertPassages(1, most + 400);
    auto window = startedWindow();
    PassageTableModel *model = window->passageModel();
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // Paging down with the current row on top goes past the bound without letting rows go; the
    // arrival of a passage below is what trims them.
    QCOMPARE(model->rowCount(), most + 400);

    insertPassage(most + 401, u"7"_s, u"Giriş"_s, u"Giriş Reddedildi"_s);
    window->passageRecorded();
    // most + 401 rows are cut to most, so the 401 oldest go and the last row held has key 402.
    QCOMPARE(model->rowCount(), most);
    QCOMPARE(model->value(0, PassageTableModel::Sirakod).toInt(), most + 401);
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(window->findChild<QPlainTextEdit *>(u"aciklamaMemo"_s)->toPlainText(),
             u"Giriş Reddedildi"_s);

    // The end of the log had been reached before, so letting rows go has to make further reading
    // possible again.
    QVERIFY(model->canFetchMore(QModelIndex()));
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QCOMPARE(model->rowCount(), most + 401);
    // The keys 1..most + 401 have no gaps, so row 0 holds most + 401, the last row holds 1, and a
    // lost or doubled row would shift every key after it.
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->value(row, PassageTableModel::Sirakod).toInt(), most + 401 - row);
}

void TestMainWindowGrid::forgettingKeepsCurrentRowAndWholeKeys_data()
{
    const int most = PassageTableModel::kMostRows;
    QTest::addColumn<int>("sharedKey"); // a key given to two more rows, 0 for none
    QTest::addColumn<int>("keepRow");
    QTest::addColumn<int>("held");
    QTest::newRow("the bound") << 0 << 0 << most;
    // Rows 0 to most + 50 must stay, which makes most + 51 rows.
    QTest::newRow("the current row below the bound") << 0 << most + 50 << most + 51;
    // Newest first, the bound's last row holds key 301 of 1..most+300.
    QTest::newRow("a key cut by the bound") << 301 << 0 << most + 2;
}

void TestMainWindowGrid::forgettingKeepsCurrentRowAndWholeKeys()
{
    QFETCH(int, sharedKey);
    QFETCH(int, keepRow);
    QFETCH(int, held);
    const int most = PassageTableModel::kMostRows;
    insertPassages(1, most + 300);
    if (sharedKey > 0) {
        insertPassages(sharedKey, sharedKey);
        insertPassages(sharedKey, sharedKey);
    }
    PassageTableModel model(*m_dm);
    QVERIFY(model.reload());
    model.setKeptRow(0); // the current row on top: scrolling down forgets nothing above it
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    const int all = model.rowCount();
    QCOMPARE(all, most + 300 + (sharedKey > 0 ? 2 : 0));
    // The return value is the number of rows let go. With the shared key there are most + 302 rows
    // and most + 2 are held, so it is 300.
    QCOMPARE(model.forgetOldRows(keepRow), all - held);
    QCOMPARE(model.rowCount(), held);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    // The rows let go can be read again, and a cut in the middle of a key would show here as a
    // different total.
    QCOMPARE(model.rowCount(), all);
}

namespace {
// Every 137th key is held by three rows. The rows held must be a run of keys one apart, newest
// first, each key with all its rows.
constexpr int kSharedEvery = 137;
// The failing checks leave just this function, not the test that called it; the failure is still
// recorded for that test.
void verifyWholeRun(const PassageTableModel &model)
{
    QMap<int, int> seen;
    for (int row = 0; row < model.rowCount(); ++row) {
        const int key = model.value(row, PassageTableModel::Sirakod).toInt();
        if (row > 0) {
            const int before = model.value(row - 1, PassageTableModel::Sirakod).toInt();
            // An equal key is another row of the same passage number, and one less is the next
            // older one. A larger step means that a page was skipped, a rise that rows were joined
            // in the wrong order.
            QVERIFY2(key == before || key == before - 1,
                     qPrintable(u"%1 after %2"_s.arg(key).arg(before)));
        }
        ++seen[key];
    }
    // Key 274 is 2 * 137 and needs three rows, key 275 needs one. A count of 1 or 2 for key 274
    // means that an edge of the held rows cuts through it.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QCOMPARE(it.value(), it.key() % kSharedEvery == 0 ? 3 : 1);
}
} // namespace

// Passages 1..newest, every kSharedEvery-th key thrice.
void TestMainWindowGrid::insertLog(int newest)
{
    insertPassages(1, newest);
    // Two more rows for each multiple: a log up to 300 gets them for 137 and 274, which makes 304
    // rows.
    for (int key = kSharedEvery; key <= newest; key += kSharedEvery) {
        insertPassages(key, key);
        insertPassages(key, key);
    }
}

// Scrolling down the whole log and back up again holds a bounded window of rows, each key
// whole, and reaches both ends; the current row is never forgotten.
void TestMainWindowGrid::windowSlidesAndHoldsWholeKeys_data()
{
    QTest::addColumn<int>("keptRow"); // -1 for none
    QTest::newRow("no current row") << -1;
    QTest::newRow("a current row in the first pages") << 150;
}

void TestMainWindowGrid::windowSlidesAndHoldsWholeKeys()
{
    QFETCH(int, keptRow);
    const int most = PassageTableModel::kMostRows;
    const int newest = most + 1500;
    insertLog(newest);
    PassageTableModel model(*m_dm);
    QVERIFY(model.reload());
    // Reads on until the kept row exists, as its key is needed below. With -1 the loop does not
    // run.
    while (keptRow >= model.rowCount())
        model.fetchMore(QModelIndex());
    model.setKeptRow(keptRow);
    const QVariant kept = model.value(keptRow, PassageTableModel::Sirakod);
    // The most rows held on the way down, used again as a limit on the way up.
    int largest = 0;
    while (model.canFetchMore(QModelIndex())) {
        model.fetchMore(QModelIndex());
        largest = std::max(largest, model.rowCount());
        verifyWholeRun(model);
    }
    // Key 1 is the oldest passage, so the bottom was really reached.
    QCOMPARE(model.value(model.rowCount() - 1, PassageTableModel::Sirakod).toInt(), 1);
    if (keptRow < 0) {
        // A page can come on top of the bound, and a shared key at its edge adds up to two more
        // rows.
        QVERIFY(largest <= most + PassageTableModel::PageSize + 2);
        // The log is longer than the bound, so the newest rows must have been let go by now.
        QVERIFY(model.canFetchAbove());
    } else {
        // Held from the current row down: what the operator scrolled past it.
        QCOMPARE(model.value(0, PassageTableModel::Sirakod), kept);
    }
    while (model.canFetchAbove()) {
        // A call that brings nothing while more is promised would keep this loop running for ever.
        QVERIFY(model.fetchAbove() > 0);
        // With a current row near the top, nearly the whole log was held on the way down, so the
        // plain bound is too small a limit here. Without one, the limit is whichever is larger:
        // that earlier peak, or the bound with two extra rows of a shared key.
        QVERIFY(model.rowCount() <= std::max(largest, most + 2));
        verifyWholeRun(model);
    }
    QCOMPARE(model.value(0, PassageTableModel::Sirakod).toInt(), newest);
    QVERIFY(model.errorText().isEmpty());
}

// The grid scrolled by the operator: down the log with the current row following, the rows held
// stay bounded; back at the top the forgotten rows come back above the ones shown, which stay
// where they are, and the current row is the same passage all along.
void TestMainWindowGrid::scrollingSlidesTheGridInPlace()
{
    const int most = PassageTableModel::kMostRows;
    const int newest = most + 1000;
    insertLog(newest);
    auto window = startedWindow();
    window->resize(1000, 700);
    window->show();
    // scrollToBottom() and indexAt() depend on the laid out viewport, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    PassageTableModel *model = window->passageModel();
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    // The count of 100 ends the loop if reading never finishes; the check after it then fails
    // instead of the test hanging.
    for (int i = 0; i < 100 && model->canFetchMore(QModelIndex()); ++i) {
        // The current row goes along to the last row. Left at the top, it would keep the rows
        // below it from being let go.
        grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
        grid->scrollToBottom();
        // The test does not call fetchMore() here; scrolling and the events it causes must make
        // the window read the next page.
        QCoreApplication::processEvents();
        QVERIFY(model->rowCount() <= most + PassageTableModel::PageSize + 1);
    }
    QVERIFY(!model->canFetchMore(QModelIndex()));
    QVERIFY(model->canFetchAbove());
    // Remembered by key, since its row number changes each time rows are put in above it.
    const QVariant current = model->value(grid->currentIndex().row(), PassageTableModel::Sirakod);

    for (int i = 0; i < 100 && model->canFetchAbove(); ++i) {
        // At the top the rows above come back, and the grid still shows the row it reached.
        const QVariant firstHeld = model->value(0, PassageTableModel::Sirakod);
        // Going to the top is what asks for the rows above. The row that was first is then no
        // longer row 0, yet must still be the one at the top of the viewport.
        grid->scrollToTop();
        QCoreApplication::processEvents();
        QCOMPARE(model->value(grid->indexAt(QPoint(1, 1)).row(), PassageTableModel::Sirakod),
                 firstHeld);
        verifyWholeRun(*model);
    }
    QCOMPARE(model->value(0, PassageTableModel::Sirakod).toInt(), newest);
    QCOMPARE(model->value(grid->currentIndex().row(), PassageTableModel::Sirakod), current);
}

void TestMainWindowGrid::deleteRowOnlyOnYes_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("passagesArrive"); // while the question is open
    QTest::newRow("yes") << true << false;
    QTest::newRow("no") << false << false;
    QTest::newRow("yes while passages arrive") << true << true;
    QTest::newRow("no while passages arrive") << false << true;
}

void TestMainWindowGrid::deleteRowOnlyOnYes()
{
    QFETCH(bool, answer);
    QFETCH(bool, passagesArrive);
    for (int i = 1; i <= 3; ++i)
        insertPassage(i, u"1"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
    auto window = startedWindow();
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    grid->setCurrentIndex(window->passageModel()->index(1, 0)); // SIRAKOD 2
    // Drops whatever was recorded while the window started, so the checks below see the delete
    // question alone.
    m_dialogs.clear();
    const int arriving = passagesArrive ? 5 : 0;
    if (passagesArrive) {
        // New rows come on top and the grid goes to the newest: the chosen row moves.
        m_dialogs.whileNextQuestionIsOpen([&] {
            // Adds keys 4 to 8 while the question is open. The chosen passage, key 2, moves from
            // row 1 to row 6, so deleting by the row number or by the current row would hit
            // another passage.
            insertPassages(4, 3 + arriving);
            window->passageRecorded();
        });
    }
    // The answer has to be waiting before the action is triggered, because the question is asked
    // during trigger().
    m_dialogs.answerYesNo(answer);
    window->findChild<QAction *>(u"deleteRowAction"_s)->trigger();

    QCOMPARE(m_dialogs.texts(),
             QStringList{u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s});
    QCOMPARE(m_dialogs.shown().first().kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Warning);
    // Looks for key 2 itself, as the total alone would not show which row went.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD = 2"_s).toInt(),
             answer ? 0 : 1);
    // "Yes while passages arrive" leaves 3 - 1 + 5 = 7 rows, in the table and in the model alike.
    const int left = (answer ? 2 : 3) + arriving;
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), left);
    QCOMPARE(window->passageModel()->rowCount(), left);
    // Row 1 stays current just when the answer is no and nothing arrived.
    QCOMPARE(grid->currentIndex().row(), answer || passagesArrive ? 0 : 1);
}

void TestMainWindowGrid::terminalGridColours()
{
    addTerminal(1, u"ZKSOFTWARE"_s, u"Parmak İzi Okuyucu"_s, u"Bağlandı"_s);
    addTerminal(2, u"SMACKBIO"_s, u"Parmak İzi Okuyucu"_s, u"Bağlantı Yok"_s);
    addTerminal(3, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s);
    auto window = startedWindow();
    TerminalGridModel *model = window->terminalModel();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Cihaz Adı"_s);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Bağlantı IP"_s);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), u"Durumu"_s);
    // Green for "Bağlandı", red for "Bağlantı Yok" and also for terminal 3, which has no state
    // text at all.
    const QColor expected[] = {QColor(0, 255, 0), QColor(255, 0, 0), QColor(255, 0, 0)};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex state = model->index(row, TerminalGridModel::Durumu);
        QCOMPARE(model->data(state, Qt::BackgroundRole).value<QBrush>().color(), expected[row]);
        QVERIFY(!model->data(state, Qt::DecorationRole).value<QIcon>().isNull());
        // The colour belongs to the state column; the name column must give no background.
        QVERIFY(!model->data(model->index(row, TerminalGridModel::CihazAdi), Qt::BackgroundRole)
                     .isValid());
    }
    QCOMPARE(model->data(model->index(0, TerminalGridModel::IpAdres)).toString(), u"127.0.1.1"_s);
}

void TestMainWindowGrid::currentRowShowsPersonPhotoAndTexts()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Fails here if Qt has no JPEG writer, rather than later as a missing photo.
    QVERIFY(image.save(&buffer, "JPG"));
    // The passage's ILGILIKISIKOD "7" is matched with SIRA 7. KARTNO is 25, so a lookup by card
    // number would find no photo.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, RESIM) VALUES (7, 25, ?, "
                       "?, ?)"_s,
                       {u"Ayşe"_s, u"Yılmaz"_s, jpeg}));
    insertPassage(1, u"7"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s,
                  u"Tuvalet Hakkı Var"_s);
    insertPassage(2, u"99"_s, u"Giriş"_s, u"Giriş Reddedildi"_s, u"Geçiş Hakkı Yok"_s);
    auto window = startedWindow();
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    auto *photo = window->findChild<PhotoView *>(u"photoView"_s);
    QVERIFY(!photo->hasPhoto()); // row 0 is person 99, who does not exist

    grid->setCurrentIndex(window->passageModel()->index(1, 0));
    QVERIFY(photo->hasPhoto());
    // The view keeps its own size and does not take on the 40 x 30 of the picture.
    QCOMPARE(photo->size(), QSize(239, 148));
    QCOMPARE(window->findChild<QPlainTextEdit *>(u"konuMemo"_s)->toPlainText(),
             u"Tuvalet Hakkı Var"_s);
    QCOMPARE(window->findChild<QLineEdit *>(u"kisiAdEdit"_s)->text(), u"Ayşe Yılmaz"_s);
    QCOMPARE(window->findChild<QLineEdit *>(u"tarihEdit"_s)->text(), u"07.03.2024"_s);

    // Going back to the unknown person has to clear the photo, not leave the previous person's.
    grid->setCurrentIndex(window->passageModel()->index(0, 0));
    QVERIFY(!photo->hasPhoto());
    QCOMPARE(window->findChild<QPlainTextEdit *>(u"konuMemo"_s)->toPlainText(),
             u"Geçiş Hakkı Yok"_s);
}

void TestMainWindowGrid::allowancePanelFollowsCurrentRow_data()
{
    QTest::addColumn<QString>("dogyer");
    QTest::addColumn<QStringList>("newestRow");
    QTest::addColumn<QStringList>("afterDoubleClickOnExit");
    // Allowance 2 is the MIKTAR of the day; used 3 counts the three entries, keys 1, 2 and 4;
    // remaining is 2 - 3 = -1, so it may go below zero. The time inside is empty on the newest
    // row, an entry, and 10:12:30 - 10:05 = 00:07:30 on the exit.
    QTest::newRow("panel on") << u"False"_s << QStringList{u"2"_s, u"3"_s, u"-1"_s, QString()}
                              << QStringList{u"2"_s, u"3"_s, u"-1"_s, u"00:07:30"_s};
    // With "True" in DOGYER all four boxes stay empty, also after the double click.
    QTest::newRow("panel switched off")
        << u"True"_s << QStringList(4, QString()) << QStringList(4, QString());
}

void TestMainWindowGrid::allowancePanelFollowsCurrentRow()
{
    QFETCH(QString, dogyer);
    QFETCH(QStringList, newestRow);
    QFETCH(QStringList, afterDoubleClickOnExit);
    const QDate day(2024, 3, 7);
    // KARTID 7 is the person of the passages below, and the hours 00:00 to 23:59 take in all of
    // their times.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, "
                       "BASSAAT, BITSAAT) VALUES (1, 7, ?, ?, 'Sabah', 2, '00:00', '23:59')"_s,
                       {day, day}));
    const QString insert = u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD, TARIH, ISLEMTIPI, "
                           "GIDISTARIHI, GELISSAAT, CIKISSAAT) VALUES (?, '7', ?, ?, ?, ?, ?)"_s;
    // An entry has its time in GELISSAAT and an exit in CIKISSAAT; the empty QVariant leaves the
    // other one unset.
    QVERIFY(m_db->exec(insert, {1, day, u"Giriş"_s, day, QTime(9, 0), QVariant()}));
    QVERIFY(m_db->exec(insert, {2, day, u"Giriş"_s, day, QTime(10, 5), QVariant()}));
    QVERIFY(m_db->exec(insert, {3, day, u"Çıkış"_s, day, QVariant(), QTime(10, 12, 30)}));
    // The highest key but the earliest time: it makes an entry the newest row and puts the exit,
    // key 3, at row 1. The exit's time inside is measured from the entry at 10:05, not from 08:00
    // or 09:00.
    QVERIFY(m_db->exec(insert, {4, day, u"Giriş"_s, day, QTime(8, 0), QVariant()}));
    auto window = startedWindow(QString(), dogyer);
    // Reads the boxes anew at each call, in the order of the expected lists: allowance, used,
    // remaining, time inside.
    auto boxes = [&window] {
        QStringList texts;
        for (const char16_t *name :
             {u"allowanceEdit", u"usedEdit", u"remainingEdit", u"timeInsideEdit"})
            texts << window->findChild<QLineEdit *>(QString::fromUtf16(name))->text();
        return texts;
    };
    QCOMPARE(boxes(), newestRow);
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    grid->selectionModel()->blockSignals(true); // a move alone would refresh it already
    grid->setCurrentIndex(window->passageModel()->index(1, 0));
    grid->selectionModel()->blockSignals(false);
    // Unchanged texts show that the silent move refreshed nothing, so the next change can come
    // from the double click alone.
    QCOMPARE(boxes(), newestRow);
    // Sent straight from the test, so no mouse position or visible window is needed.
    emit grid->doubleClicked(grid->currentIndex());
    QCOMPARE(boxes(), afterDoubleClickOnExit);
}

// The window and its widgets need the application object that this main() creates. The moc output
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindowGrid)
#include "tst_mainwindow_grid.moc"
