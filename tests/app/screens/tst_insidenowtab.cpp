#include "FixedClock.h"
#include "InsideNowModel.h"
#include "PassageTableModel.h"
#include "tst_mainwindow_fixture.h"

#include <QHeaderView>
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

    // Where a read was set to run elsewhere (the passage worker's connection), every read the
    // window starts goes there, the start's whole day included, and the window reads nothing
    // itself; the list arrives through show().
    void readsGoWhereTheyWereSetToRun()
    {
        FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
        m_seams.clock = &clock;
        insertPassage(1, u"7"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
        QList<QDateTime> asked;
        auto window = startedWindow({}, {}, [&asked](MainWindow &made) {
            made.insideModel()->setTimedRead([&asked](const QDateTime &now, int) { asked << now; });
        });
        auto *tabs = window->findChild<QTabWidget *>(u"passageTabs"_s);
        auto *grid = window->findChild<QTableView *>(u"insideGrid"_s);
        QCOMPARE(asked, QList<QDateTime>{clock.now()});
        QCOMPARE(grid->model()->rowCount(), 0);
        window->passageRecorded();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(grid->model()->rowCount(), 0);

        QList<InsideNow::Visit> visits(1);
        visits[0].sirakod = 1;
        visits[0].name = u"Ayşe Yılmaz"_s;
        window->insideModel()->show(clock.now(), visits);
        QCOMPARE(tabs->tabText(tabs->indexOf(grid)), u"İçeridekiler (1)"_s);
    }

    // A refresh widens a column for a new visit's text but does not size every column to its
    // contents again: a column the operator widened stays as wide.
    void refreshWidensForNewVisitsOnly()
    {
        FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
        m_seams.clock = &clock;
        insertPassage(1, u"7"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
        QVERIFY(m_db->exec(u"UPDATE ISLEM SET GELISSAAT = '09:00:00' WHERE SIRAKOD = 1"_s));
        auto window = startedWindow();
        auto *grid = window->findChild<QTableView *>(u"insideGrid"_s);
        QHeaderView *header = grid->horizontalHeader();
        const int nameWidth = header->sectionSize(InsideNowModel::Name);
        const int widened = header->sectionSize(InsideNowModel::Department) + 150;
        header->resizeSection(InsideNowModel::Department, widened);

        const QString longName = u"Ayşe Yılmaz Karaosmanoğlu Çalışkanoğulları"_s;
        insertPassage(2, u"8"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
        QVERIFY(m_db->exec(u"UPDATE ISLEM SET ILGILIKISIAD = ?, GELISSAAT = '09:10:00'"
                           " WHERE SIRAKOD = 2"_s,
                           {longName}));
        window->passageRecorded();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(header->sectionSize(InsideNowModel::Department), widened);
        const int row = grid->model()->index(0, InsideNowModel::Name).data() == longName ? 0 : 1;
        QVERIFY(header->sectionSize(InsideNowModel::Name) > nameWidth);
        QVERIFY(header->sectionSize(InsideNowModel::Name)
                >= grid->sizeHintForIndex(grid->model()->index(row, InsideNowModel::Name)).width());
    }
};

QTEST_MAIN(TestInsideNowTab)
#include "tst_insidenowtab.moc"
