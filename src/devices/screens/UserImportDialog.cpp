/*
 * Collects one terminal and the password and starts UserImport::run() with them. Unlike its
 * sibling dialogs it creates just a ZkTerminal.
 */
#include "UserImportDialog.h"

#include "ChooserBox.h"
#include "DataModule.h"
#include "TerminalFactories.h"
#include "UserImport.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

UserImportDialog::UserImportDialog(const DeviceScreenParts &parts, QWidget *parent)
    : DeviceScreenFrame(DeviceScreen::UserImport, parts, parent)
    , m_zk(parts.factories.zk())
{
    m_terminal = addTerminalBox(u"Bilgileri Alınacak Cihazı Seçiniz"_s, u"terminalBox"_s);
    // Creates the password box that the next line links to.
    finish();
    m_terminal->setNext(passwordBox());
}

UserImportDialog::~UserImportDialog() = default;

void UserImportDialog::open(const DeviceScreenParts &parts, QWidget *parent)
{
    UserImportDialog screen(parts, parent);
    screen.exec();
}

void UserImportDialog::doWork()
{
    // The institution code is read from the session when the work starts, not when the dialog
    // opens.
    UserImport::run(work(), passwordBox()->text(), chosenTerminal(m_terminal), *m_zk,
                    parts().dm.session().activeInstitutionCode);
}
