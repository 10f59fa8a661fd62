#pragma once

#include "DeviceScreenFrame.h"

#include <memory>

class ChooserBox;
class SmackBioTerminal;
class ZkTerminal;

// "Bilgi Bilgilerini Cihazla Eşitleme Modülü": the register's names onto the users of one terminal.
class NameSyncDialog : public DeviceScreenFrame
{
    Q_OBJECT
public:
    NameSyncDialog(const DeviceScreenParts &parts, QWidget *parent = nullptr);
    ~NameSyncDialog() override;

    // Shows the screen modally.
    static void open(const DeviceScreenParts &parts, QWidget *parent);

protected:
    void doWork() override;

private:
    ChooserBox *m_terminal;
    std::unique_ptr<ZkTerminal> m_zk;
    std::unique_ptr<SmackBioTerminal> m_smackBio;
};
