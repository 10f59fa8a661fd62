#pragma once

#include <QDialog>

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;
class DataModule;

// "Kurum Seçimi ": the session's institution is chosen here right after the sign-in. The screen
// cannot be left without a choice, except when there is no institution at all: then the
// operator may define one here or end the program.
class InstitutionChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    InstitutionChoiceDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the screen modally. True when an institution was chosen (DataModule::activeInstitutionCode
    // holds it); false when the operator chose to end the program.
    static bool choose(DataModule &dm, Dialogs &dialogs, QWidget *parent);
    // What the screen says when no institution is defined yet.
    static QString emptyHint();
    static QString emptyHintForOperators();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void chooseRow(int row);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_define = nullptr;
    QLabel *m_emptyHint = nullptr;
};
