#pragma once

#include "ImportBoxesDialog.h"

// "Aktarım Modülü": many persons at once from five pasted columns, missing departments
// defined, each card written to every terminal. Closes after the import.
class PersonnelCardImportDialog : public ImportBoxesDialog
{
    Q_OBJECT
public:
    PersonnelCardImportDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                              TerminalMaker terminal, QWidget *parent = nullptr);
};
