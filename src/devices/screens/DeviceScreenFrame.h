#pragma once

#include "DeviceScreenTexts.h"
#include "DeviceWork.h"
#include "RegistryRow.h"

#include <QDialog>
#include <QList>

class ChooserBox;
class DataModule;
class Dialogs;
class QFormLayout;
class QLabel;
class QLineEdit;
class ProgressStrip;
class QPushButton;
struct TerminalFactories;

// What a guarded terminal screen is made with.
struct DeviceScreenParts
{
    DataModule &dm;
    Dialogs &dialogs;
    const TerminalFactories &factories;
};

// The frame the six guarded terminal screens share: caption and hint, the terminal and person
// choosers, the masked password box, the work button with "Rapor Al" and "Kapat", a progress bar
// for long copies and the status line. A screen adds its boxes and does its work in doWork().
// While the work runs the window keeps painting and cannot be closed.
class DeviceScreenFrame : public QDialog
{
    Q_OBJECT
public:
    bool isWorking() const;
    void reject() override;

protected:
    DeviceScreenFrame(DeviceScreen screen, const DeviceScreenParts &parts, QWidget *parent);

    // Boxes in the order the screen shows them; the password box comes last, with finish().
    ChooserBox *addTerminalBox(const QString &label, const QString &objectName);
    ChooserBox *addPersonBox(const QString &objectName);
    void finish();

    QLineEdit *passwordBox() const { return m_password; }
    // The terminal row the box names, null when it names none.
    const RegistryRow *chosenTerminal(const ChooserBox *box) const;
    DeviceWork work();
    const DeviceScreenParts &parts() const { return m_parts; }

    virtual void doWork() = 0;

private:
    void startWork();
    void showStatus(const QString &text);

    DeviceScreenParts m_parts;
    QList<RegistryRow> m_terminals;
    QList<QStringList> m_persons;
    bool m_personsLoaded = false;
    QFormLayout *m_form;
    QLineEdit *m_password = nullptr;
    QPushButton *m_workButton;
    QPushButton *m_closeButton;
    ProgressStrip *m_strip;
    QLabel *m_status;
};
