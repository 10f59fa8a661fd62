/*
 * Puts one terminal chooser and the password box into the shared frame and hands their contents to
 * NameSync::run() when the work button is clicked.
 */
#include "NameSyncDialog.h"

#include "ChooserBox.h"
#include "NameSync.h"
#include "TerminalFactories.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

// The frame's constructor has loaded the terminals before the box is filled. setNext() comes after
// finish(), which creates the password box.
NameSyncDialog::NameSyncDialog(const DeviceScreenParts &parts, QWidget *parent)
    : DeviceScreenFrame(DeviceScreen::NameSync, parts, parent)
    , m_zk(parts.factories.zk())
    , m_smackBio(parts.factories.smackBio())
{
    m_terminal = addTerminalBox(u"Aktarılacak Cihazı Seçiniz"_s, u"terminalBox"_s);
    finish();
    m_terminal->setNext(passwordBox());
}

NameSyncDialog::~NameSyncDialog() = default;

void NameSyncDialog::open(const DeviceScreenParts &parts, QWidget *parent)
{
    NameSyncDialog screen(parts, parent);
    screen.exec();
}

void NameSyncDialog::doWork()
{
    // The terminal pointer is null when the box names no row.
    NameSync::run(work(), passwordBox()->text(), chosenTerminal(m_terminal), *m_zk, *m_smackBio);
}
