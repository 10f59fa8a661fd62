#pragma once

#include "TerminalFactories.h"
#include "TerminalSettings.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class AppSettings;
class Dialogs;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QVBoxLayout;
class RecordCommandBar;
class RecordForm;

// "Cihaz Bağlantı Ayarları": the terminal registry, edited row by row, with a connection test
// and the removal of a terminal's administrators. The screen owns its own terminal controls.
class TerminalSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    TerminalSettingsDialog(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                           const TerminalFactories &terminals, QWidget *parent = nullptr);
    ~TerminalSettingsDialog() override;

    // Shows the screen modally. With `openHealthPage`, a "Cihaz Durumu" button closes the
    // screen and then calls it: the health page reads the terminals' clocks only as the screen
    // that stopped the polling itself, never inside this one.
    static void edit(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                     const TerminalFactories &terminals, QWidget *parent,
                     const std::function<void()> &openHealthPage = {});

    // Leaving keeps the operator's unsaved edits, as moving to another row does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void toggleTest();
    void removeAdministrators();
    void appendMessages(const QList<TerminalSettings::Message> &lines);
    void addHealthPageButton();

    Dialogs &m_dialogs;
    std::unique_ptr<ZkTerminal> m_testControl;
    std::unique_ptr<ZkTerminal> m_adminControl;
    std::unique_ptr<SmackBioTerminal> m_smackBio;
    std::unique_ptr<TerminalSettings> m_logic;
    RecordForm *m_form = nullptr;
    QVBoxLayout *m_side = nullptr;
    bool m_healthPageAsked = false;

    QLineEdit *m_machineNumber = nullptr;
    QComboBox *m_family = nullptr;
    QLineEdit *m_sira = nullptr;
    QLineEdit *m_deviceName = nullptr;
    QComboBox *m_connectionType = nullptr;
    QComboBox *m_reader = nullptr;
    QLineEdit *m_ipAddress = nullptr;
    QComboBox *m_direction = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_removeAdminButton = nullptr;
    QTextEdit *m_messages = nullptr;
    QTableView *m_grid = nullptr;
    RecordCommandBar *m_bar = nullptr;
};
