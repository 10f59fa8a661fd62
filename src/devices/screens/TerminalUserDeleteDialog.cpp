/*
 * Collects a terminal, a person and the password, and passes them to
 * TerminalMaintenance::deleteUser() on a click of the work button.
 */
#include "TerminalUserDeleteDialog.h"

#include "ChooserBox.h"
#include "TerminalFactories.h"
#include "TerminalMaintenance.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

TerminalUserDeleteDialog::TerminalUserDeleteDialog(const DeviceScreenParts &parts, QWidget *parent)
    : DeviceScreenFrame(DeviceScreen::UserDelete, parts, parent)
    , m_zk(parts.factories.zk())
    , m_smackBio(parts.factories.smackBio())
{
    m_terminal = addTerminalBox(u"Hangi Cihazdan Veri Alınacak ?"_s, u"terminalBox"_s);
    m_person = addPersonBox(u"personBox"_s);
    // Must precede the links below: passwordBox() is null until finish() has run, and the person
    // box would then have nowhere to send the focus.
    finish();
    m_terminal->setNext(m_person);
    m_person->setNext(passwordBox());
}

TerminalUserDeleteDialog::~TerminalUserDeleteDialog() = default;

void TerminalUserDeleteDialog::open(const DeviceScreenParts &parts, QWidget *parent)
{
    TerminalUserDeleteDialog screen(parts, parent);
    screen.exec();
}

void TerminalUserDeleteDialog::doWork()
{
    // The terminal is resolved to its row, or null, while the person is passed as plain text, so
    // deleteUser() also receives an empty or unknown number.
    TerminalMaintenance::deleteUser(work(), passwordBox()->text(), chosenTerminal(m_terminal),
                                    m_person->currentText(), *m_zk, *m_smackBio);
}
