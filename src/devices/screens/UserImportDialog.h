#pragma once

#include "DeviceScreenFrame.h"

#include <memory>

class ChooserBox;
class SmackBioTerminal;
class ZkTerminal;

// "Cihazdaki Bilgileri Programa Aktarma Modülü": a register row for every terminal user the
// register does not know yet.
class UserImportDialog : public DeviceScreenFrame
{
    Q_OBJECT
public:
    UserImportDialog(const DeviceScreenParts &parts, QWidget *parent = nullptr);
    ~UserImportDialog() override;

    // Shows the screen modally.
    static void open(const DeviceScreenParts &parts, QWidget *parent);

protected:
    void doWork() override;

private:
    ChooserBox *m_terminal;
    std::unique_ptr<ZkTerminal> m_zk;
};
