#pragma once

#include "PassageReport.h"
#include "PreparedReport.h"

#include <QDialog>

#include <functional>

class Clock;
class DataModule;
class Dialogs;
class PickBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class ProgressStrip;
class QTimeEdit;

// "Personel Geçiş Raporları": the fields of a passage report of the session's report kind; "Rapor
// Al" builds it, shows it in the preview and closes the screen.
class PassageReportDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows a prepared report; by default the print preview, which shows nothing for no rows.
    using ShowReport = std::function<void(const PreparedReport &)>;

    PassageReportDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                        QWidget *parent = nullptr, ShowReport show = {});

    // Shows the screen modally.
    static void open(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent);

    int kind() const { return m_kind; }
    PassageReportFilter filter() const;
    // "Rapor Al": false when the input was refused or the report failed (the screen then stays
    // open or is closed as the message says).
    bool makeReport();

private:
    void emptyScratchTable();

    DataModule &m_dm;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    ShowReport m_show;
    int m_kind = 0;
    ProgressStrip *m_strip = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_timeFrom = nullptr;
    QTimeEdit *m_timeTo = nullptr;
    QLineEdit *m_personnelFrom = nullptr;
    QLineEdit *m_personnelTo = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_title = nullptr;
    PickBox *m_company = nullptr;
    PickBox *m_department = nullptr;
    PickBox *m_section = nullptr;
    PickBox *m_group = nullptr;
    PickBox *m_account = nullptr;
    QComboBox *m_outcome = nullptr;
    QComboBox *m_order = nullptr;
};
