/*
 * Sets up ImportBoxesDialog for the PersonnelAndCards kind with fixed titles and options; it adds
 * no behaviour, so the import itself is changed in the base class.
 */
#include "PersonnelCardImportDialog.h"

using namespace Qt::StringLiterals;

PersonnelCardImportDialog::PersonnelCardImportDialog(DataModule &dm, Dialogs &dialogs,
                                                     const Clock &clock, TerminalMaker terminal,
                                                     QWidget *parent)
    : ImportBoxesDialog(dm, dialogs, clock, std::move(terminal),
                        {ImportKind::PersonnelAndCards, u"Aktarım Modülü"_s,
                         u"Data Aktarma Modülü"_s, true, 5},
                        parent)
{
}
