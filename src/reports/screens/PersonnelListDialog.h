#pragma once

#include "PersonnelList.h"
#include "PreparedReport.h"

#include <QDialog>

#include <functional>

class DataModule;
class Dialogs;
class PickBox;
class QComboBox;
class QLineEdit;

// "Personel Raporları": the fields of a personnel list of the session's report kind; "Rapor Al"
// shows the list in the preview and closes the screen.
class PersonnelListDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows a prepared report; by default the print preview, which shows nothing for no rows.
    using ShowReport = std::function<void(const PreparedReport &)>;

    PersonnelListDialog(DataModule &dm, Dialogs &dialogs, QDate printDate,
                        QWidget *parent = nullptr, ShowReport show = {});

    static void open(DataModule &dm, Dialogs &dialogs, QDate printDate, QWidget *parent);

    PersonnelListFilter filter() const;
    // "Rapor Al": false when the input was refused or the list failed.
    bool makeReport();

private:
    DataModule &m_dm;
    Dialogs &m_dialogs;
    QDate m_printDate;
    ShowReport m_show;
    int m_kind = 1;
    QLineEdit *m_numberFrom = nullptr;
    QLineEdit *m_numberTo = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_title = nullptr;
    PickBox *m_company = nullptr;
    PickBox *m_department = nullptr;
    PickBox *m_section = nullptr;
    PickBox *m_group = nullptr;
    QComboBox *m_order = nullptr;
};
