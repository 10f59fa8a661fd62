#pragma once

#include "ManualPassage.h"

#include <QDialog>

#include <functional>

class Clock;
class DataModule;
class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RecordCommandBar;
class RecordForm;

// "Tuvalet Hareket Giriş İşlemi": the editors of the current passage, the person's photograph,
// the group "Tuvalet Geçiş Hakkı" and the list of passages, bound to ManualPassage.
class ManualPassageDialog : public QDialog
{
    Q_OBJECT
public:
    // Picks a person for "Ekle": the chosen SIRA, 0 for none.
    using PersonPicker = std::function<qint64(QWidget *parent)>;

    ManualPassageDialog(QSqlDatabase db, Dialogs &dialogs, const Clock &clock,
                        const QString &dogyer, QWidget *parent = nullptr);

    // Shows the screen modally for the signed-in institution, whose DOGYER it reads.
    static void run(DataModule &dm, Dialogs &dialogs, const Clock &clock, QWidget *parent);

    // Reads the passages; false (after the message) when they cannot be read.
    bool start();
    void setPersonPicker(PersonPicker picker) { m_pickPerson = std::move(picker); }
    ManualPassage &logic() { return m_logic; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindFields();
    void addPerson();
    void typeLeft();
    void showDerived();
    void refreshGroup();

    Dialogs &m_dialogs;
    ManualPassage m_logic;
    PersonPicker m_pickPerson;
    RecordCommandBar *m_bar;
    RecordForm *m_form;
    QLineEdit *m_date;
    QLineEdit *m_person;
    QPushButton *m_addPerson;
    QLineEdit *m_personName;
    QLineEdit *m_kind;
    QLineEdit *m_company;
    QLineEdit *m_department;
    QComboBox *m_type;
    QLineEdit *m_entryDate;
    QLineEdit *m_entryTime;
    QLineEdit *m_exitDate;
    QLineEdit *m_exitTime;
    QLabel *m_photo;
    QLineEdit *m_allowance;
    QLineEdit *m_used;
    QLineEdit *m_remaining;
    QLineEdit *m_minutesInside;
    QPlainTextEdit *m_subject;
    QPlainTextEdit *m_result;
    QTableView *m_list;
};
