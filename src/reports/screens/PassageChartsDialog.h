#pragma once

#include <QDialog>

#include <functional>

class Clock;
class DataModule;
class Dialogs;
class QChart;
class QChartView;
class QDateEdit;
class QTabWidget;

// "Geçiş Grafikleri": the passages of today hour by hour, and of a chosen month department by
// department, as bar charts; "PNG Olarak Kaydet" writes the chart on show to a picture file.
class PassageChartsDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks where the picture goes; empty when cancelled. By default a save-file dialog.
    using PickFile = std::function<QString(QWidget *parent)>;

    PassageChartsDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                        QWidget *parent = nullptr, PickFile pickFile = {});

    static QString caption();
    static void open(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent);

    // Reads the charts shown so far again; false when the database refused (and said so).
    bool refresh();
    // "PNG Olarak Kaydet": false when nothing was written.
    bool savePicture();

private:
    bool showHours();
    bool showDepartments();
    QChartView *chartView(const QString &name);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    PickFile m_pickFile;
    QTabWidget *m_tabs = nullptr;
    QChartView *m_hourView = nullptr;
    QChartView *m_departmentView = nullptr;
    QDateEdit *m_month = nullptr;
    bool m_departmentsShown = false;
};
