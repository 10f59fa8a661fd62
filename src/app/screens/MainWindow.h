#pragma once

#include "Clock.h"
#include "CommandMap.h"
#include "InstitutionStore.h"
#include "MainWindowData.h"
#include "MainWindowSeams.h"
#include "PreparedStatements.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <functional>

class AllowancePanelView;
class InsideNowModel;
class Dialogs;
class GroupedMenuBar;
class PassageDetailsView;
class PassageTableModel;
class PhotoView;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class DataModule;
class TerminalGridModel;

// The program's only non-modal window: the passages as they arrive, the person of the current
// passage with photograph and allowance, the terminals and their state, and every other screen
// through the menu bar. It owns the polling timer.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(DataModule &dm, Dialogs &dialogs, MainWindowSeams seams, QWidget *parent = nullptr);
    ~MainWindow() override;

    // A screen opened modally by the commands that name it. A command whose screen is not set
    // is shown disabled.
    using ScreenOpener = std::function<void(QWidget *parent)>;
    void setScreen(CommandMap::Screen screen, ScreenOpener open);

    // The start on first show: sign-in, institution, registry, passages, terminals. Returns
    // false when the sign-in was not accepted and the window closed. Runs once.
    bool start();

    // Runs the command at `index` of the command map as its menu item would.
    void runCommand(int index);
    QAction *commandAction(int index) const { return m_commandActions.value(index); }

    PassageTableModel *passageModel() const { return m_passages; }
    TerminalGridModel *terminalModel() const { return m_terminals; }
    InsideNowModel *insideModel() const { return m_inside; }
    QTimer &pollTimer() { return m_pollTimer; }
    QString workingMode() const { return m_institution.workingMode; }

Q_SIGNALS:
    // A polling tick or the offline download ended, after what it recorded was shown, and no
    // tick waits to run after it.
    void passageWorkEnded();

public slots:
    // A cycle recorded a passage: new rows go on top and become current.
    void passageRecorded();
    // Reads the passage log again from its newest row and goes to the first row.
    void reloadPassages();
    void fitPassageColumns();
    // The allowance panel for the current passage row.
    void refreshAllowancePanel();
    // One tick of the polling timer, which the passage layer runs.
    void pollTick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildTabs();
    QWidget *buildInsideTab(QTabWidget *tabs);
    void buildStatusBar();
    void showModulePasswordNotice();
    void downloadFromTerminals();
    void deleteCurrentRow();
    void currentPassageChanged();
    void goToFirstPassage();
    void goToFirstTerminal();
    void deriveFamily(CommandMap::FamilyRule rule);
    void enableCommands();
    void loadInstitution();
    void showDatabaseError(const QString &text);
    int currentPassageRow() const;

    static constexpr int kShowAgainMs = 1000;

    DataModule &m_dm;
    Dialogs &m_dialogs;
    MainWindowSeams m_seams;
    MainWindowData m_data;
    // The allowance panel is read at every passage: its statements stay prepared.
    PreparedStatements m_panelReads;
    InstitutionStore::Record m_institution;
    QHash<CommandMap::Screen, ScreenOpener> m_screens;
    QList<QAction *> m_commandActions;
    bool m_started = false;
    bool m_showAgainAsked = false;

    QLabel *m_headerCaption = nullptr;
    QLabel *m_institutionLabel = nullptr;
    GroupedMenuBar *m_menuBar = nullptr;
    PassageDetailsView *m_details = nullptr;
    PhotoView *m_photo = nullptr;
    AllowancePanelView *m_allowance = nullptr;
    TerminalGridModel *m_terminals = nullptr;
    QTableView *m_terminalGrid = nullptr;
    QPushButton *m_downloadButton = nullptr;
    PassageTableModel *m_passages = nullptr;
    QTableView *m_passageGrid = nullptr;
    QAction *m_deleteRowAction = nullptr;
    QLabel *m_modulePasswordNotice = nullptr; // while the module password is the built-in one
    QTimer m_pollTimer;
    Clock m_computerClock;
    InsideNowModel *m_inside = nullptr;
};
