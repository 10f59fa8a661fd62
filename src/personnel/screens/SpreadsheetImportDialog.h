#pragma once

#include "ImportBoxesDialog.h"

// "Data Alma Modülü": persons from thirteen pasted columns, cards registered on every
// terminal. Stays open after the import until "Kapat".
class SpreadsheetImportDialog : public ImportBoxesDialog
{
    Q_OBJECT
public:
    SpreadsheetImportDialog(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                            TerminalMaker terminal, QWidget *parent = nullptr);
};
