#pragma once

#include "Definitions.h"

#include <QDialog>

class DataModule;
class Dialogs;
class QLineEdit;
class QTableView;
class RecordCommandBar;
class RecordForm;

// One organisational definition screen (company, department, section or group): a title strip,
// one page with "Adı" and "Açıklama" over the list of all rows, and the command bar. Leaving
// drops a row not saved with "Kaydet", as it drops an unsaved edit.
class DefinitionDialog : public QDialog
{
    Q_OBJECT
public:
    using Kind = Definitions::Kind;

    DefinitionDialog(Kind kind, QSqlDatabase db, Dialogs &dialogs, QWidget *parent = nullptr);
    ~DefinitionDialog() override;

    // Shows the screen of `kind` modally. A caller with a pick list of these names reads it
    // again afterwards.
    static void edit(Kind kind, DataModule &dm, Dialogs &dialogs, QWidget *parent);

    RecordScreen &records() { return m_logic.records(); }

private:
    Definitions m_logic;
    RecordCommandBar *m_bar = nullptr;
    RecordForm *m_form = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_note = nullptr;
    QTableView *m_list = nullptr;
};
