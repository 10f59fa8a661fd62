/*
 * Hands its collaborators and a fixed set of options to ImportBoxesDialog and adds no behaviour of
 * its own; the terminal maker is moved into the base.
 */
#include "SpreadsheetImportDialog.h"

using namespace Qt::StringLiterals;

SpreadsheetImportDialog::SpreadsheetImportDialog(DataModule &dm, Dialogs &dialogs,
                                                 const Clock &clock, TerminalMaker terminal,
                                                 QWidget *parent)
    : ImportBoxesDialog(dm, dialogs, clock, std::move(terminal),
                        {ImportKind::Spreadsheet, u"Data Alma Modülü"_s, u"Data Alma Modülü"_s,
                         false, 7},
                        parent)
{
}
