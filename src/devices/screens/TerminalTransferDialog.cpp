/*
 * Lets the user pick a source terminal, a person and a destination terminal, then passes them with
 * the password to TerminalTransfer::run(). Source and destination each have their own pair of
 * terminal objects, created with the dialog and destroyed with it.
 */
#include "TerminalTransferDialog.h"

#include "ChooserBox.h"
#include "EnterAsTab.h"
#include "TerminalFactories.h"
#include "TerminalTransfer.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

TerminalTransferDialog::TerminalTransferDialog(const DeviceScreenParts &parts, QWidget *parent)
    : DeviceScreenFrame(DeviceScreen::Transfer, parts, parent)
    , m_sourceZk(parts.factories.zk())
    , m_destinationZk(parts.factories.zk())
    , m_sourceSmackBio(parts.factories.smackBio())
    , m_destinationSmackBio(parts.factories.smackBio())
{
    m_source = addTerminalBox(u"Hangi Cihazdan Veri Alınacak ?"_s, u"sourceBox"_s);
    m_person = addPersonBox(u"personBox"_s);
    m_destination = addTerminalBox(u"Aktarılacak Cihazı Seçiniz"_s, u"destinationBox"_s);
    // The focus links follow once every box exists, as each needs the pointer of its target.
    finish();
    m_source->setNext(m_person);
    m_person->setNext(m_destination);
    m_destination->setNext(m_person);
    EnterAsTabFilter::install(this);
}

// Defined here because the header only forward-declares the terminal classes, and unique_ptr needs
// the full types to delete them.
TerminalTransferDialog::~TerminalTransferDialog() = default;

void TerminalTransferDialog::open(const DeviceScreenParts &parts, QWidget *parent)
{
    TerminalTransferDialog screen(parts, parent);
    screen.exec();
}

void TerminalTransferDialog::doWork()
{
    // The person goes on as the box's text, so a typed number that matches no row arrives as well;
    // an unmatched terminal arrives as null. In the braces source precedes destination for each
    // brand, and the compiler cannot notice a swap within a pair of one type.
    TerminalTransfer::run(work(), passwordBox()->text(), chosenTerminal(m_source),
                          chosenTerminal(m_destination), m_person->currentText(),
                          {*m_sourceZk, *m_destinationZk, *m_sourceSmackBio,
                           *m_destinationSmackBio});
}
