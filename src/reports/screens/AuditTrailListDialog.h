#pragma once

#include "PreparedReport.h"

#include <QDate>
#include <QDialog>

#include <functional>

class Clock;
class DataModule;
class Dialogs;
class QDateEdit;

// "Değişiklik Kaydı Listesi": a range of days; "Rapor Al" shows the audit trail of those days
// in the preview and closes the screen.
class AuditTrailListDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows a prepared report; by default the print preview, which shows nothing for no rows.
    using ShowReport = std::function<void(const PreparedReport &)>;

    // Both dates start at the clock's today.
    AuditTrailListDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                         QWidget *parent = nullptr, ShowReport show = {});

    static void open(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent);

    // "Rapor Al": false when the range was refused or the list failed.
    bool makeReport();

private:
    DataModule &m_dm;
    Dialogs &m_dialogs;
    QDate m_today;
    ShowReport m_show;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
};
