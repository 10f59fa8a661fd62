#pragma once

#include "DeviceScreenFrame.h"

#include <memory>

class ChooserBox;
class SmackBioTerminal;
class ZkTerminal;

// "Cihazlara Veri Aktarma Modülü": the users of one terminal, with templates, cards and
// passwords, onto another of the same brand. Enter moves to the next box.
class TerminalTransferDialog : public DeviceScreenFrame
{
    Q_OBJECT
public:
    TerminalTransferDialog(const DeviceScreenParts &parts, QWidget *parent = nullptr);
    ~TerminalTransferDialog() override;

    // Shows the screen modally.
    static void open(const DeviceScreenParts &parts, QWidget *parent);

protected:
    void doWork() override;

private:
    ChooserBox *m_source;
    ChooserBox *m_person;
    ChooserBox *m_destination;
    std::unique_ptr<ZkTerminal> m_sourceZk;
    std::unique_ptr<ZkTerminal> m_destinationZk;
    std::unique_ptr<SmackBioTerminal> m_sourceSmackBio;
    std::unique_ptr<SmackBioTerminal> m_destinationSmackBio;
};
