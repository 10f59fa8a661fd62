#include "FixedClock.h"
#include "InsideNowModel.h"
#include "PassageTableModel.h"
#include "tst_mainwindow_fixture.h"

#include <QTabWidget>
#include <QTableView>

// The second tab of the main window: the persons inside, counted on the tab, followed on every
// passage, and an overstay marked there and in the passage grid.
class TestInsideNowTab : public MainWindowTestCase
{
    Q_OBJECT
private slots:
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    void followsPassagesAndMarksOverstays()
    {
        FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
        m_seams.clock = &clock;
        m_db->settings().setValue(u"OverstayMinutes"_s, u"20"_s);
        insertPassage(1, u"7"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
        QVERIFY(m_db->exec(u"UPDATE ISLEM SET GELISSAAT = '09:00:00' WHERE SIRAKOD = 1"_s));
        auto window = startedWindow();
        auto *tabs = window->findChild<QTabWidget *>(u"passageTabs"_s);
        auto *grid = window->findChild<QTableView *>(u"insideGrid"_s);
        QVERIFY(tabs && grid);
        QCOMPARE(tabs->tabText(tabs->indexOf(grid)), u"İçeridekiler (1)"_s);
        QCOMPARE(grid->model()->index(0, InsideNowModel::Minutes).data().toInt(), 30);
        QVERIFY(grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        PassageTableModel *passages = window->passageModel();
        QVERIFY(passages->index(0, PassageTableModel::Sirakod).data(Qt::BackgroundRole).isValid());

        // The exit arrives: nobody is inside and nothing is marked any more.
        insertPassage(2, u"7"_s, u"Çıkış"_s, u"Çıkış İzni Verildi Teşekkürler"_s);
        QVERIFY(m_db->exec(u"UPDATE ISLEM SET CIKISSAAT = '09:31:00' WHERE SIRAKOD = 2"_s));
        window->passageRecorded();
        QCOMPARE(tabs->tabText(tabs->indexOf(grid)), u"İçeridekiler (0)"_s);
        QCOMPARE(passages->rowCount(), 2);
        for (int row = 0; row < passages->rowCount(); ++row)
            QVERIFY(!passages->index(row, 0).data(Qt::BackgroundRole).isValid());
    }
};

QTEST_MAIN(TestInsideNowTab)
#include "tst_insidenowtab.moc"
