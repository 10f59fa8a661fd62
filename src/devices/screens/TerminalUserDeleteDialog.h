#pragma once

#include "DeviceScreenFrame.h"

#include <memory>

class ChooserBox;
class SmackBioTerminal;
class ZkTerminal;

// "Cihazdan Personel Bilgi Sil": every item of one person on one terminal.
class TerminalUserDeleteDialog : public DeviceScreenFrame
{
    Q_OBJECT
public:
    TerminalUserDeleteDialog(const DeviceScreenParts &parts, QWidget *parent = nullptr);
    ~TerminalUserDeleteDialog() override;

    // Shows the screen modally.
    static void open(const DeviceScreenParts &parts, QWidget *parent);

protected:
    void doWork() override;

private:
    ChooserBox *m_terminal;
    std::unique_ptr<ZkTerminal> m_zk;
    std::unique_ptr<SmackBioTerminal> m_smackBio;
    ChooserBox *m_person;
};
