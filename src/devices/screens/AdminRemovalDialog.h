#pragma once

#include "DeviceScreenFrame.h"

#include <memory>

class ChooserBox;
class SmackBioTerminal;
class ZkTerminal;

// "Seçilen Cihazdan Yönetici Kaldır": privilege 0 for every user of one terminal.
class AdminRemovalDialog : public DeviceScreenFrame
{
    Q_OBJECT
public:
    AdminRemovalDialog(const DeviceScreenParts &parts, QWidget *parent = nullptr);
    ~AdminRemovalDialog() override;

    // Shows the screen modally.
    static void open(const DeviceScreenParts &parts, QWidget *parent);

protected:
    void doWork() override;

private:
    ChooserBox *m_terminal;
    std::unique_ptr<ZkTerminal> m_zk;
    std::unique_ptr<SmackBioTerminal> m_smackBio;
};
