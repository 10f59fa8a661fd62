#pragma once

#include "DeviceScreenFrame.h"

#include <memory>

class ChooserBox;
class SmackBioTerminal;
class ZkTerminal;

// "Seçilen Cihazdaki Tüm Bilgileri Sil": every user of one terminal.
class TerminalWipeDialog : public DeviceScreenFrame
{
    Q_OBJECT
public:
    TerminalWipeDialog(const DeviceScreenParts &parts, QWidget *parent = nullptr);
    ~TerminalWipeDialog() override;

    // Shows the screen modally.
    static void open(const DeviceScreenParts &parts, QWidget *parent);

protected:
    void doWork() override;

private:
    ChooserBox *m_terminal;
    std::unique_ptr<ZkTerminal> m_zk;
    std::unique_ptr<SmackBioTerminal> m_smackBio;
};
