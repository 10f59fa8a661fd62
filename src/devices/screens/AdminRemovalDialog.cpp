/*
 * Offers a terminal box and a password box, and passes both to TerminalMaintenance together with
 * the two terminal controls this screen owns.
 */
#include "AdminRemovalDialog.h"

#include "ChooserBox.h"
#include "TerminalFactories.h"
#include "TerminalMaintenance.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

AdminRemovalDialog::AdminRemovalDialog(const DeviceScreenParts &parts, QWidget *parent)
    : DeviceScreenFrame(DeviceScreen::AdminRemoval, parts, parent)
    , m_zk(parts.factories.zk())
    , m_smackBio(parts.factories.smackBio())
{
    m_terminal = addTerminalBox(u"Hangi Cihazdan Veri Alınacak ?"_s, u"terminalBox"_s);
    finish();
    // Picking a terminal from the list moves the focus on to the password box.
    m_terminal->setNext(passwordBox());
}

// Defined here because the unique_ptr members need complete terminal types to delete, and the
// header only declares them.
AdminRemovalDialog::~AdminRemovalDialog() = default;

void AdminRemovalDialog::open(const DeviceScreenParts &parts, QWidget *parent)
{
    AdminRemovalDialog screen(parts, parent);
    screen.exec();
}

void AdminRemovalDialog::doWork()
{
    TerminalMaintenance::removeAdministrators(work(), passwordBox()->text(),
                                              chosenTerminal(m_terminal), *m_zk, *m_smackBio);
}
