/*
 * Checks the charts dialog by reading the values back out of its bar series and by loading the
 * picture it writes. Four passages are inserted, three on the clock's day and one in the month
 * before, so the hour chart and the two months have different known counts. The order of steps
 * matters: the department chart is empty until its tab is opened, and the picture taken is that of
 * the tab then on show.
 */
#include "DataModule.h"
#include "FixedClock.h"
#include "PassageChartsDialog.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QAccessible>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The charts screen offscreen: its bars are the counts, its month can be chosen, and the chart on
// show is written as a PNG.
class TestPassageChartsDialog : public QObject
{
    Q_OBJECT
private slots:
    void barsFollowTheLogAndSaveAsPng();
};

namespace {
// Reads the first bar set of the first bar series in the chart. A chart without a series gives an
// empty list, which is how the test recognises a chart that has not been filled yet.
QList<qreal> bars(QChartView *view)
{
    QList<qreal> values;
    const auto series = view->chart()->series();
    if (auto *bars = series.isEmpty() ? nullptr : qobject_cast<QBarSeries *>(series.first()))
        for (int i = 0; i < bars->barSets().first()->count(); ++i)
            values << bars->barSets().first()->at(i);
    return values;
}
} // namespace

void TestPassageChartsDialog::barsFollowTheLogAndSaveAsPng()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QString rows[] = {u"2026-12-21|08:10|Depo"_s, u"2026-12-21|08:20|Üretim"_s,
                            u"2026-12-21|14:00|Depo"_s, u"2026-11-03|10:00|Üretim"_s};
    int sira = 0;
    for (const QString &row : rows) {
        const QStringList v = row.split(u'|');
        QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GELISSAAT, DEPARTMAN)"
                       u" VALUES (?, ?, ?, ?)"_s,
                       {++sira, QDate::fromString(v[0], Qt::ISODate),
                        QTime::fromString(v[1], u"HH:mm"_s), v[2]}));
    }
    DataModule dm(t.settings());
    QVERIFY(dm.open(nullptr));
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2026, 12, 21), QTime(15, 0)));
    QTemporaryDir folder;
    QString picked = folder.filePath(u"grafik"_s);
    // The callback captures the path by reference, so changing the variable later redirects the
    // next save without building a new dialog.
    PassageChartsDialog dialog(dm, dialogs, clock, nullptr, [&](QWidget *) { return picked; });
    QCOMPARE(dialog.windowTitle(), u"Geçiş Grafikleri"_s);
    dialog.show();

    // One value for each hour of the day: 08:10 and 08:20 both fall in hour 8, and 14:00 falls in
    // hour 14.
    QList<qreal> hours(24, 0);
    hours[8] = 2;
    hours[14] = 1;
    QCOMPARE(bars(dialog.findChild<QChartView *>(u"hourChart"_s)), hours);
    auto *departments = dialog.findChild<QChartView *>(u"departmentChart"_s);
    // The month's chart is read when its page is first opened.
    QVERIFY(bars(departments).isEmpty());
    auto *tabs = dialog.findChild<QTabWidget *>(u"chartTabs"_s);
    tabs->setCurrentIndex(1);
    // In December one department has two passages, at 08:10 and 14:00, and the other has one. The
    // November passage is not counted.
    QCOMPARE(bars(departments), (QList<qreal>{2, 1}));
    auto *month = dialog.findChild<QDateEdit *>(u"monthEdit"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(month)->text(QAccessible::Name), u"Ay"_s);
    month->setDate(QDate(2026, 11, 1));
    dialog.findChild<QPushButton *>(u"showMonthButton"_s)->click();
    // November holds a single passage, so one bar is left.
    QCOMPARE(bars(departments), (QList<qreal>{1}));

    // The month's chart is on show, so that is the picture written; ".png" is added.
    dialog.findChild<QPushButton *>(u"savePictureButton"_s)->click();
    QImage written(folder.filePath(u"grafik.png"_s), "PNG");
    QVERIFY(!written.isNull());
    // The saved picture has the size of the department view as grabbed now.
    QCOMPARE(written.size(), departments->grab().size());

    // A folder that does not exist is said so.
    picked = folder.filePath(u"yok/grafik.png"_s);
    QVERIFY(!dialog.savePicture());
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY(dialogs.texts().first().startsWith(u"Grafik kaydedilemedi"_s));
}

QTEST_MAIN(TestPassageChartsDialog)
#include "tst_passagechartsdialog.moc"
