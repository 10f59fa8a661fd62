/*
 * Collects one terminal and the password, and passes both to TerminalMaintenance::wipe() on a
 * click of the work button.
 */
#include "TerminalWipeDialog.h"

#include "ChooserBox.h"
#include "TerminalFactories.h"
#include "TerminalMaintenance.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

TerminalWipeDialog::TerminalWipeDialog(const DeviceScreenParts &parts, QWidget *parent)
    : DeviceScreenFrame(DeviceScreen::Wipe, parts, parent)
    , m_zk(parts.factories.zk())
    , m_smackBio(parts.factories.smackBio())
{
    m_terminal = addTerminalBox(u"Hangi Cihazdan Veri Alınacak ?"_s, u"terminalBox"_s);
    finish();
    m_terminal->setNext(passwordBox());
}

TerminalWipeDialog::~TerminalWipeDialog() = default;

void TerminalWipeDialog::open(const DeviceScreenParts &parts, QWidget *parent)
{
    // The dialog lives on the stack; exec() returns when it closes, and its terminal objects are
    // destroyed with it.
    TerminalWipeDialog screen(parts, parent);
    screen.exec();
}

void TerminalWipeDialog::doWork()
{
    // Text and row are read at the click, so the current choice counts. Without a matching row the
    // pointer is null.
    TerminalMaintenance::wipe(work(), passwordBox()->text(), chosenTerminal(m_terminal), *m_zk,
                              *m_smackBio);
}
