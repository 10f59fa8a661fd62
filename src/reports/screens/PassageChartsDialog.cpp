/*
 * Draws two bar charts from the passage counts and writes the one on show to a PNG file. The
 * constructor builds both tabs and fills only the hour chart; the department chart is filled when
 * its tab is first opened or its button is pressed. Both go through showBars(), which swaps a new
 * chart into the view. The flag m_departmentsShown links the two paths: it is set once a month has
 * been read, and from then on refresh() reads that chart again too.
 */
#include "PassageChartsDialog.h"

#include "Clock.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "FileDialogs.h"
#include "PassageCharts.h"
#include "WindowSize.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace {
// A bar chart of `values` under `categories`, replacing whatever the view showed.
void showBars(QChartView *view, const QString &title, const QString &setName,
              const QStringList &categories, const QList<int> &values)
{
    // The set goes to the series, the series to the chart and the chart to the view, each taking
    // ownership of what it is given, so none of these needs a parent here.
    auto *set = new QBarSet(setName);
    int largest = 0;
    for (int value : values) {
        *set << value;
        largest = std::max(largest, value);
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    chart->legend()->hide();
    auto *categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    chart->addAxis(categoryAxis, Qt::AlignBottom);
    // A series can be attached to an axis only after both have been added to the same chart, so
    // addSeries() and addAxis() come first.
    series->attachAxis(categoryAxis);
    auto *countAxis = new QValueAxis;
    countAxis->setLabelFormat(u"%d"_s);
    // The upper bound is at least 1, so a day without passages still gets an axis with some
    // height: counts of 0 and 0 give 0 to 1, counts of 3 and 7 give 0 to 7.
    countAxis->setRange(0, std::max(1, largest));
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(countAxis);
    QChart *old = view->chart();
    view->setChart(chart);
    // setChart() hands the previous chart back to the caller, so it must be deleted here, and only
    // after the view has let go of it. Without this each refresh would leave a chart behind.
    delete old;
}

// Shows the wait cursor for its lifetime.
struct BusyCursor
{
    // Override cursors form a stack, so each set needs exactly one restore. Tying the pair to a
    // scope covers the early returns as well.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

// The module, the dialogs object and the clock are kept as references and must outlive this
// screen. The clock is asked again on each read of the hour chart, so a refresh after midnight
// shows the new day.
PassageChartsDialog::PassageChartsDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                         QWidget *parent, PickFile pickFile)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_pickFile(std::move(pickFile))
{
    setWindowTitle(caption());
    if (!m_pickFile)
        m_pickFile = [](QWidget *p) {
            return FileDialogs::saveFile(p, u"PNG Olarak Kaydet"_s, QString(),
                                         u"PNG Resmi (*.png)"_s);
        };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"chartTabs"_s);
    m_hourView = chartView(u"hourChart"_s);
    m_tabs->addTab(m_hourView, u"Bugün Saatlere Göre"_s);

    auto *monthPage = new QWidget(this);
    m_month = new QDateEdit(m_clock.today(), monthPage);
    m_month->setObjectName(u"monthEdit"_s);
    m_month->setDisplayFormat(u"MM.yyyy"_s);
    auto *monthLabel = new QLabel(u"&Ay"_s, monthPage);
    monthLabel->setBuddy(m_month);
    auto *show = new QPushButton(u"&Göster"_s, monthPage);
    show->setObjectName(u"showMonthButton"_s);
    connect(show, &QPushButton::clicked, this, &PassageChartsDialog::showDepartments);
    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(monthLabel);
    monthRow->addWidget(m_month);
    monthRow->addWidget(show);
    monthRow->addStretch(1);
    m_departmentView = chartView(u"departmentChart"_s);
    auto *monthLayout = new QVBoxLayout(monthPage);
    monthLayout->addLayout(monthRow);
    monthLayout->addWidget(m_departmentView, 1);
    m_tabs->addTab(monthPage, u"Aylık Departmanlara Göre"_s);

    auto *buttons = new QDialogButtonBox(this);
    auto *refreshButton = buttons->addButton(u"&Yenile"_s, QDialogButtonBox::ActionRole);
    refreshButton->setObjectName(u"refreshButton"_s);
    auto *saveButton = buttons->addButton(u"&PNG Olarak Kaydet"_s, QDialogButtonBox::ActionRole);
    saveButton->setObjectName(u"savePictureButton"_s);
    auto *closeButton = buttons->addButton(u"&Kapat"_s, QDialogButtonBox::RejectRole);
    closeButton->setObjectName(u"closeButton"_s);
    connect(refreshButton, &QPushButton::clicked, this, &PassageChartsDialog::refresh);
    connect(saveButton, &QPushButton::clicked, this, &PassageChartsDialog::savePicture);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resizeWithinScreen(this, {900, 600});
    // The month's chart reads far more rows than today's, so it waits until its page is opened.
    showHours();
    // Connected after both tabs are in place, so adding them does not trigger a read. Index 1 is
    // the month page and depends on the order of the addTab() calls. While no month has been read
    // successfully, each return to the page tries again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1 && !m_departmentsShown)
            showDepartments();
    });
}

QString PassageChartsDialog::caption()
{
    return u"Geçiş Grafikleri"_s;
}

QChartView *PassageChartsDialog::chartView(const QString &name)
{
    auto *view = new QChartView(this);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

bool PassageChartsDialog::refresh()
{
    // Stops at the first failure, so a failed hour chart is reported once and the department chart
    // is not tried. A department chart that has not been shown yet counts as nothing to do.
    return showHours() && (!m_departmentsShown || showDepartments());
}

bool PassageChartsDialog::showHours()
{
    BusyCursor busy;
    const QDate today = m_clock.today();
    QString error;
    const QList<int> hours = PassageCharts::perHour(m_dm.database(), today, &error);
    // Success is judged by the error text and not by the list, since a list without passages is a
    // valid answer.
    if (!error.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Critical, caption(), error);
        return false;
    }
    QStringList labels;
    // Bars and labels are matched by position, so the labels run from "00" to "23" in the order of
    // the hours; hour 7 becomes "07".
    for (int hour = 0; hour < 24; ++hour)
        labels << u"%1"_s.arg(hour, 2, 10, QChar(u'0'));
    showBars(m_hourView, u"%1 tarihli geçişler, saat saat"_s.arg(DisplayFormats::date(today)),
             u"Geçiş"_s, labels, hours);
    return true;
}

bool PassageChartsDialog::showDepartments()
{
    BusyCursor busy;
    // The field displays only month and year, but the date passed on still carries a day, at first
    // that of today.
    const QDate month = m_month->date();
    QString error;
    const QList<PassageCharts::DepartmentCount> counts
        = PassageCharts::perDepartment(m_dm.database(), month, &error);
    if (!error.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Critical, caption(), error);
        return false;
    }
    QStringList labels;
    QList<int> values;
    for (const PassageCharts::DepartmentCount &c : counts) {
        labels << c.department;
        values << c.passages;
    }
    // Set only after a successful read; a failure returns earlier and leaves an older chart and
    // the flag as they were.
    m_departmentsShown = true;
    showBars(m_departmentView,
             u"%1 ayının geçişleri, departman departman"_s.arg(month.toString(u"MM.yyyy"_s)),
             u"Geçiş"_s, labels, values);
    return true;
}

bool PassageChartsDialog::savePicture()
{
    // Tab 0 is the hour chart, and any other index means the department chart.
    QChartView *view = m_tabs->currentIndex() == 0 ? m_hourView : m_departmentView;
    QString path = m_pickFile(this);
    if (path.isEmpty())
        return false;
    // The check ignores case: "grafik" becomes "grafik.png", while "grafik.PNG" stays as it is.
    if (!path.endsWith(u".png"_s, Qt::CaseInsensitive))
        path += u".png"_s;
    // Through a save file, so a failed write leaves an older picture of that name as it was.
    QSaveFile file(path);
    const QPixmap picture = view->grab();
    // The order matters: the target is replaced only by commit(), which is reached only when
    // opening and encoding have succeeded. The format is named because a device gives pixmap
    // saving no suffix to go by.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        m_dialogs.message(Dialogs::Icon::Critical, caption(),
                          u"Grafik kaydedilemedi: %1\n%2"_s.arg(path, file.errorString()));
        return false;
    }
    return true;
}

void PassageChartsDialog::open(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent)
{
    PassageChartsDialog screen(dm, dialogs, clock, parent);
    screen.exec();
}
