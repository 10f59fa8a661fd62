#include "MainWindowWiring.h"

#include "AccountDefinitionDialog.h"
#include "AdminRemovalDialog.h"
#include "AppSettings.h"
#include "AuditTrailListDialog.h"
#include "BulkAllowanceDialog.h"
#include "BulkMailDialog.h"
#include "BulkSmsDialog.h"
#include "Clock.h"
#include "CycleReceipt.h"
#include "DataModule.h"
#include "DatabaseBackup.h"
#include "DatabaseLink.h"
#include "DefinitionDialog.h"
#include "DepartedAnonymisation.h"
#include "Dialogs.h"
#include "EventLog.h"
#include "InsideNowModel.h"
#include "InstitutionDialog.h"
#include "JournalLine.h"
#include "MainWindow.h"
#include "ManualPassageDialog.h"
#include "ModulePasswordDialog.h"
#include "NameSyncDialog.h"
#include "PaperReceipt.h"
#include "PassageChartsDialog.h"
#include "PassageEventLines.h"
#include "PassageReportDialog.h"
#include "PassageRetention.h"
#include "PassageThread.h"
#include "PassageWatcher.h"
#include "PassageWorker.h"
#include "PersonDataReportPreview.h"
#include "PersonRenumbering.h"
#include "PersonnelCardImportDialog.h"
#include "PersonnelListDialog.h"
#include "PersonnelRegisterDialog.h"
#include "ProgramUsersDialog.h"
#include "ProgressWindow.h"
#include "SignInDialog.h"
#include "SmsAccountDialog.h"
#include "SpreadsheetImportDialog.h"
#include "SqlDialog.h"
#include "TerminalDriftMark.h"
#include "TerminalFactories.h"
#include "TerminalGridModel.h"
#include "TerminalHealthDialog.h"
#include "TerminalLoanDesk.h"
#include "TerminalSet.h"
#include "TerminalSettingsDialog.h"
#include "TerminalTransferDialog.h"
#include "TerminalUserDeleteDialog.h"
#include "TerminalWipeDialog.h"
#include "UserImportDialog.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QObject>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The wait cursor of the commands without a screen of their own.
void showBusy(bool on)
{
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// What the window owns besides its widgets: the passage worker, on its own thread with the
// terminal controls, eight of each family, and the passage layer that polls them; the screens'
// factories and the health page. A child of the window, so both end together.
class MainWindowParts : public QObject
{
public:
    MainWindowParts(DataModule &dm, Dialogs &dialogs, const Clock *clock)
        : m_dm(dm)
        , m_dialogs(dialogs)
        , m_clock(clock ? *clock : m_computerClock)
        , m_loans(loanHooks())
        , m_factories(TerminalFactories::network(dm.settings(),
                                                 [this](const QString &address, QString *reason) {
                                                     return borrow(address, reason);
                                                 }))
        , m_healthStats(m_clock)
        , m_health([this](const auto &request) { onWorkerTerminals(request); }, m_healthStats,
                   m_clock)
    {
    }

    // The borrowed terminals go back while the worker is still there to take them.
    ~MainWindowParts() override { m_loans.giveBackAll(); }

    MainWindowSeams seams()
    {
        MainWindowSeams s;
        s.clock = &m_clock;
        s.signIn = [this](QWidget *parent) {
            SignInDialog::signIn(
                m_dm, m_dialogs, parent,
                [this](QWidget *p, const QString &) { openTerminalSettings(p); },
                [this](QWidget *p, const QString &administrator) {
                    SqlDialog::open(m_dm, m_dialogs, p, administrator, &m_clock);
                });
        };
        s.connectAllTerminals = [this] { connectAll(); };
        s.pollTick = [this] { asked(false); };
        s.runCycle = [this](TerminalFamily family) {
            if (!m_passageThread)
                return;
            if (!m_heldHere && m_otherHolds) {
                downloadOnHolder();
                return;
            }
            PassageWorker::SessionValues session = sessionValues();
            session.terminalFamily = family;
            m_passageThread->post([session](PassageWorker &worker) { worker.runOnce(session); });
        };
        s.screenClosed = [this] {
            m_deskTerminals.reset(); // their links close before the terminals go back
            m_loans.giveBackAll();
        };
        return s;
    }

    void attach(MainWindow &window)
    {
        setParent(&window);
        m_window = &window;
        window.setScreen(CommandMap::Screen::TerminalSettings,
                         [this](QWidget *parent) { openTerminalSettings(parent, true); });
        window.setScreen(CommandMap::Screen::Institution, [this](QWidget *parent) {
            InstitutionDialog::edit(m_dm, m_dialogs, parent);
        });
        window.setScreen(CommandMap::Screen::BulkAllowance, [this](QWidget *parent) {
            BulkAllowanceDialog::grant(m_dm.database(), m_dialogs, parent);
        });
        using Kind = DefinitionDialog::Kind;
        window.setScreen(CommandMap::Screen::AccountDefinitions,
                         [this](QWidget *p) { AccountDefinitionDialog::edit(m_dm, m_dialogs, p); });
        window.setScreen(CommandMap::Screen::CompanyDefinitions, [this](QWidget *p) {
            DefinitionDialog::edit(Kind::Company, m_dm, m_dialogs, p);
        });
        window.setScreen(CommandMap::Screen::DepartmentDefinitions, [this](QWidget *p) {
            DefinitionDialog::edit(Kind::Department, m_dm, m_dialogs, p);
        });
        window.setScreen(CommandMap::Screen::SectionDefinitions, [this](QWidget *p) {
            DefinitionDialog::edit(Kind::Section, m_dm, m_dialogs, p);
        });
        window.setScreen(CommandMap::Screen::GroupDefinitions, [this](QWidget *p) {
            DefinitionDialog::edit(Kind::Group, m_dm, m_dialogs, p);
        });
        window.setScreen(CommandMap::Screen::PersonnelRegister, [this](QWidget *parent) {
            const auto openList = [this](int reportKind, QWidget *listParent) {
                m_dm.session().reportKind = reportKind;
                PersonnelListDialog::open(m_dm, m_dialogs, m_clock.today(), listParent);
            };
            // A person's whole record is for administrators only.
            PersonnelRegisterDialog::PersonReportOpener openPersonReport;
            if (m_dm.session().userRole == UserRole::Administrator)
                openPersonReport = [this](const QVariant &sira, QWidget *reportParent) {
                    PersonDataReportPreview::show(m_dm, m_dialogs, m_clock.today(), sira,
                                                  reportParent);
                };
            PersonnelRegisterDialog::browse(m_dm.database(), m_dialogs, m_clock, m_factories,
                                            parent, openList, openPersonReport);
        });
        window.setScreen(CommandMap::Screen::ManualPassage, [this](QWidget *p) {
            ManualPassageDialog::run(m_dm, m_dialogs, m_clock, p);
        });
        window.setScreen(CommandMap::Screen::PassageReports, [this](QWidget *parent) {
            PassageReportDialog::open(m_dm, m_dialogs, m_clock, parent);
        });
        window.setScreen(CommandMap::Screen::AuditTrailList, [this](QWidget *parent) {
            AuditTrailListDialog::open(m_dm, m_dialogs, m_clock, parent);
        });
        window.setScreen(CommandMap::Screen::PersonnelLists, [this](QWidget *parent) {
            PersonnelListDialog::open(m_dm, m_dialogs, m_clock.today(), parent);
        });
        window.setScreen(CommandMap::Screen::SmsAccount,
                         [this](QWidget *p) { SmsAccountDialog::edit(m_dm, m_dialogs, p); });
        window.setScreen(CommandMap::Screen::BulkSms,
                         [this](QWidget *p) { BulkSmsDialog::open(m_dm, m_dialogs, p); });
        window.setScreen(CommandMap::Screen::BulkMail,
                         [this](QWidget *p) { BulkMailDialog::open(m_dm, m_dialogs, p); });
        attachDeviceScreens(window);
        // The personnel imports; "Aktarım Modülü" of "Genel Tanımlar" is the card import.
        window.setScreen(CommandMap::Screen::TransferModule, [this](QWidget *parent) {
            ImportBoxesDialog::openScreen<PersonnelCardImportDialog>(m_dm, m_dialogs, m_clock,
                                                                     m_factories, parent);
        });
        window.setScreen(CommandMap::Screen::SpreadsheetImport, [this](QWidget *parent) {
            ImportBoxesDialog::openScreen<SpreadsheetImportDialog>(m_dm, m_dialogs, m_clock,
                                                                   m_factories, parent);
        });
        attachAdministration(window);
        attachTerminalHealth(window);
        attachChartsAndRetention(window);
        readInsideNowOnWorker();
    }

private:
    // The screens' terminal opens borrow the terminal from its poller: this desk's worker is
    // asked at once, on its thread, after the tick in flight; another process finds the request
    // at its next tick.
    TerminalLoanDesk::Hooks loanHooks()
    {
        TerminalLoanDesk::Hooks hooks;
        hooks.db = [this] { return m_dm.database(); };
        hooks.serveNow = [this] {
            if (m_passageThread && m_heldHere)
                m_passageThread->call([](PassageWorker &worker) { worker.serveDesks(); });
        };
        hooks.serveSoon = [this] {
            if (m_passageThread)
                m_passageThread->post([](PassageWorker &worker) { worker.serveDesks(); });
        };
        return hooks;
    }

    // A terminal not had is said in a box as well: a screen may show only that its connect
    // failed. A wait for the holder shows as every long wait does, over whatever screen waits.
    bool borrow(const QString &address, QString *reason)
    {
        bool had = false;
        ProgressWindow(u"Terminal, yoklayan süreçten isteniyor."_s, waitOver(), true)
            .run([&](const Progress &progress) { had = m_loans.borrow(address, reason, progress); });
        if (had)
            return true;
        m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, *reason);
        return false;
    }

    QWidget *waitOver() const
    {
        QWidget *over = QApplication::activeModalWidget();
        return over ? over : m_window;
    }

    // "Cihazdan Verileri Al" on a desk that does not hold the terminals: the holder runs it.
    void downloadOnHolder()
    {
        QString error;
        std::optional<QString> result;
        ProgressWindow(u"Veriler terminalleri yoklayan süreçte alınıyor."_s, waitOver(), true)
            .run([&](const Progress &progress) { result = m_loans.download(&error, progress); });
        if (result)
            m_window->statusBar()->showMessage(*result, kBackMessageMs);
        else
            m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, error);
        // What the holder recorded is on the database already.
        m_window->passageRecorded();
        emit m_window->passageWorkEnded();
    }

    // The guarded terminal data screens, each with controls of its own.
    void attachDeviceScreens(MainWindow &window)
    {
        using Screen = CommandMap::Screen;
        const auto parts = [this] { return DeviceScreenParts{m_dm, m_dialogs, m_factories}; };
        window.setScreen(Screen::DeviceTransfer,
                         [parts](QWidget *p) { TerminalTransferDialog::open(parts(), p); });
        window.setScreen(Screen::ProgramToDeviceSync,
                         [parts](QWidget *p) { NameSyncDialog::open(parts(), p); });
        window.setScreen(Screen::DeviceToProgram,
                         [parts](QWidget *p) { UserImportDialog::open(parts(), p); });
        window.setScreen(Screen::DevicePersonDelete,
                         [parts](QWidget *p) { TerminalUserDeleteDialog::open(parts(), p); });
        window.setScreen(Screen::DeviceAdminRemove,
                         [parts](QWidget *p) { AdminRemovalDialog::open(parts(), p); });
        window.setScreen(Screen::DeviceClear,
                         [parts](QWidget *p) { TerminalWipeDialog::open(parts(), p); });
    }

    void attachAdministration(MainWindow &window)
    {
        window.setScreen(CommandMap::Screen::ProgramUsers, [this](QWidget *parent) {
            ProgramUsersDialog::edit(m_dm, m_dialogs, parent);
        });
        window.setScreen(CommandMap::Screen::ModulePassword, [this](QWidget *parent) {
            ModulePasswordDialog::change(m_dm.settings(), m_dialogs, parent);
        });
        window.setScreen(CommandMap::Screen::SqlScreen, [this](QWidget *parent) {
            SqlDialog::open(m_dm, m_dialogs, parent, m_dm.session().auditName(), &m_clock);
        });
        // Neither has a screen of its own; a wait cursor shows the work in progress.
        const auto busy = &showBusy;
        window.setScreen(CommandMap::Screen::Backup, [this, busy](QWidget *) {
            DatabaseBackup backup(m_dm, m_dialogs);
            backup.setBusyHook(busy);
            backup.run();
        });
        window.setScreen(CommandMap::Screen::IndexRepair, [this, busy](QWidget *) {
            PersonRenumbering renumbering(m_dm.database(), m_dm.settings(), m_dialogs);
            renumbering.setBusyHook(busy);
            renumbering.run();
        });
    }

    // The passage charts, and the removal of old passages, offered only once RetainPassageMonths
    // is set, so that an installation keeps every passage until someone asks otherwise.
    void attachChartsAndRetention(MainWindow &window)
    {
        window.setScreen(CommandMap::Screen::PassageCharts, [this](QWidget *parent) {
            PassageChartsDialog::open(m_dm, m_dialogs, m_clock, parent);
        });
        // Likewise the anonymisation of persons who left, once AnonymizeDepartedMonths is set.
        if (DepartedAnonymisation::months(m_dm.settings()) > 0)
            window.setScreen(CommandMap::Screen::DepartedAnonymisation, [this](QWidget *) {
                DepartedAnonymisation anonymisation(m_dm, m_dialogs, m_clock);
                anonymisation.setBusyHook(&showBusy);
                anonymisation.run();
            });
        if (PassageRetention::months(m_dm.settings()) == 0)
            return;
        window.setScreen(CommandMap::Screen::PassageRetention, [this](QWidget *) {
            PassageRetention retention(m_dm, m_dialogs, m_clock);
            retention.setBusyHook(&showBusy);
            retention.run();
        });
    }

    // "Cihaz Durumu", from the menu or the terminal grid (double-click, Enter, its pop-up menu),
    // always through its command, so that the page is the screen that stopped the polling. The
    // grid marks the terminals whose clock the page found off by more than a minute.
    void attachTerminalHealth(MainWindow &window)
    {
        auto *grid = window.findChild<QTableView *>(u"terminalGrid"_s);
        auto *mark = new TerminalDriftMark(*window.terminalModel(), m_healthStats, grid);
        grid->setModel(mark);
        window.setScreen(CommandMap::Screen::TerminalHealth, [this, mark](QWidget *parent) {
            TerminalHealthDialog::open(m_health, m_window->terminalModel()->terminals(), parent);
            mark->refresh();
        });
        const int index = healthCommand();
        auto *open = new QAction(CommandMap::commands().at(index).text, grid);
        open->setObjectName(u"terminalHealthAction"_s);
        grid->addAction(open);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        QObject::connect(open, &QAction::triggered, m_window,
                         [this, index] { m_window->runCommand(index); });
        QObject::connect(grid, &QAbstractItemView::activated, m_window,
                         [this, index] { m_window->runCommand(index); });
    }

    static int healthCommand()
    {
        const auto &commands = CommandMap::commands();
        const auto health = std::find_if(commands.begin(), commands.end(), [](const auto &c) {
            return c.screen == CommandMap::Screen::TerminalHealth;
        });
        return int(health - commands.begin());
    }

    // From the main window's menu the screen offers "Cihaz Durumu", which opens after it closed
    // and its rule derived terminalFamily again.
    void openTerminalSettings(QWidget *parent, bool offerHealthPage = false)
    {
        std::function<void()> openHealthPage;
        if (offerHealthPage)
            openHealthPage = [this] {
                QTimer::singleShot(0, m_window, [this] { m_window->runCommand(healthCommand()); });
            };
        TerminalSettingsDialog::edit(m_dm.database(), m_dm.settings(), m_dialogs, m_factories,
                                     parent, openHealthPage);
    }

    // A tick asked for by the timer, or `woken` by a terminal that has a record waiting.
    // Ticks never pile up behind a terminal that stalls: one asked for while one is still to run
    // or running only makes one more follow it. While a box of the passage work is open nothing
    // is polled, as when the tick showed it itself.
    void asked(bool woken)
    {
        if (!m_passageThread || m_openBoxes > 0)
            return;
        if (!m_tickAsked) {
            askTick(woken);
            return;
        }
        m_tickAgain = true;
        m_againByTimer = m_againByTimer || !woken;
    }

    // The tick reads the session as it is when the tick is asked for.
    void askTick(bool woken)
    {
        m_tickAsked = true;
        m_tickAgain = false;
        m_againByTimer = false;
        m_passageThread->post([session = sessionValues(), woken](PassageWorker &worker) {
            worker.tick(session, woken);
        });
    }

    PassageWorker::SessionValues sessionValues() const
    {
        return {m_dm.session().terminalFamily, m_dm.session().activeInstitutionCode};
    }

    // Made after the sign-in, which may point the database connection at a host machine: the
    // worker opens its own connection where the window's points then.
    void startPassageWork()
    {
        const QSqlDatabase db = m_dm.database();
        auto worker
            = std::make_unique<PassageWorker>(m_dm.settings().fileName(),
                                              PassageWorker::Target{db.hostName(), db.databaseName(),
                                                                    std::max(db.port(), 0)},
                                              m_clock, m_healthStats,
                                              [](DataModule &dm, const Clock &clock) {
                                                  return CycleReceipt::step(dm, clock,
                                                                            PaperReceipt::output());
                                              });
        m_passageThread = std::make_unique<PassageThread>(std::move(worker));
        PassageWorker &work = m_passageThread->worker();
        // The passages a tick recorded are shown together: the window reads what is new once,
        // rather than once for each of a backlog's passages with nothing painted in between.
        QObject::connect(&work, &PassageWorker::passageRecorded, m_window,
                         [this] { passagesArrived(); });
        QObject::connect(&work, &PassageWorker::tickEnded, m_window, [this] {
            showPassages();
            m_tickAsked = false;
            if (m_tickAgain && m_openBoxes == 0) {
                askTick(!m_againByTimer);
                return;
            }
            m_tickAgain = false;
            emit m_window->passageWorkEnded();
        });
        // A tick still to run tells the end itself.
        QObject::connect(&work, &PassageWorker::cycleEnded, m_window, [this] {
            showPassages();
            if (!m_tickAsked)
                emit m_window->passageWorkEnded();
        });
        QObject::connect(&work, &PassageWorker::tickFailed, m_window, [this](const QString &text) {
            showPassageMessage(Dialogs::Icon::Critical, u"Hata"_s, text);
        });
        for (auto signal : {&PassageWorker::recordSkipped, &PassageWorker::warning})
            QObject::connect(&work, signal, m_window, [this](const QString &text) {
                showPassageMessage(Dialogs::Icon::Warning, u"Uyarı"_s, text);
            });
        QObject::connect(&work, &PassageWorker::recordWaiting, m_window, [this] { asked(true); });
        QObject::connect(&work, &PassageWorker::terminalNotice, m_window,
                         [this](const QString &text) {
                             m_window->statusBar()->showMessage(text, kBackMessageMs);
                         });
        QObject::connect(&work, &PassageWorker::linkStateChanged, m_window,
                         [this](int sira, const QString &code, const QString &state) {
                             m_window->terminalModel()->setLiveState(sira, code, state);
                         });
        watchDatabaseLoss(work);
        showLeaseHolder(work);
        watchOtherHolder(work);
        // What the service would write, in the journal or velindo.log, passages only when asked.
        m_log = EventLog::forWindow(m_dm.settings(), m_dm.database());
        PassageEventLines::attach(
            work, m_window, [this] { return m_dm.database(); },
            [this](int priority, const QString &text) { m_log->write(priority, text); },
            m_dm.settings().logPassages());
        // Who polls, as the service says it: the lease comes and goes between processes.
        QObject::connect(&work, &PassageWorker::leaseChanged, m_window,
                         [this](bool here, const QString &holder, const QString &, bool) {
                             if (here)
                                 m_log->write(JournalLine::Info,
                                              u"Terminaller bu masada yoklanıyor."_s);
                             else if (!holder.isEmpty())
                                 m_log->write(JournalLine::Info,
                                              u"Terminalleri başka bir süreç yokluyor: %1. Bu "
                                              "masa yoklamıyor."_s.arg(holder));
                         });
        QObject::connect(&work, &PassageWorker::registryChanged, m_window,
                         [this] { m_window->terminalModel()->reload(); });
    }

    void passagesArrived()
    {
        if (m_passagesToShow)
            return;
        m_passagesToShow = true;
        QMetaObject::invokeMethod(
            m_window, [this] { showPassages(); }, Qt::QueuedConnection);
    }

    // While another process holds the terminals this desk polls nothing and shows that one's
    // passages as they commit, the same way as those it records itself. A passage numbered
    // below one shown already is not above the grid's newest: its first page is read again.
    void watchOtherHolder(PassageWorker &work)
    {
        m_watcher = std::make_unique<PassageWatcher>(
            m_dm.database().connectionName(),
            PassageWatcher::HostBounds{m_dm.settings().hostStatementTimeoutMs(),
                                       m_dm.settings().hostConnectTimeoutMs()});
        QObject::connect(&work, &PassageWorker::leaseChanged, m_window,
                         [this](bool here) { m_watcher->setWatching(!here); });
        QObject::connect(m_watcher.get(), &PassageWatcher::caughtUp, m_window,
                         [this] { passagesArrived(); });
        QObject::connect(m_watcher.get(), &PassageWatcher::passagesSeen, m_window,
                         [this](const QList<qint64> &, bool late) {
                             if (late)
                                 m_window->reloadPassages();
                             else
                                 passagesArrived();
                         });
    }

    // Who polls the terminals, in a permanent part of the status bar so a screen reader reads
    // it: this desk, or the other process that holds the lease (which this one then waits on).
    void showLeaseHolder(PassageWorker &work)
    {
        auto *label = new QLabel(m_window->statusBar());
        label->setObjectName(u"terminalHolderLabel"_s);
        m_window->statusBar()->addPermanentWidget(label);
        // A holder whose renewals stopped is said not to answer until it renews or is taken
        // over.
        struct Shown
        {
            bool here = false;
            QString holder;
            qint64 stillMs = 0;
        };
        auto shown = std::make_shared<Shown>();
        const auto show = [label, shown] {
            const QString text = PassageLease::statusLine(shown->here, shown->holder,
                                                          shown->stillMs);
            if (text == label->text())
                return;
            label->setText(text);
            label->setAccessibleName(text);
        };
        QObject::connect(&work, &PassageWorker::leaseChanged, label,
                         [this, shown, show](bool here, const QString &holder) {
                             m_heldHere = here;
                             m_otherHolds = !here && !holder.isEmpty();
                             shown->here = here;
                             shown->holder = holder;
                             shown->stillMs = 0;
                             show();
                         });
        QObject::connect(&work, &PassageWorker::holderStill, label, [shown, show](qint64 ms) {
            shown->stillMs = ms;
            show();
        });
    }

    // The persons-inside list's reads the window starts (at start, after a passage, by its
    // timer) run on the worker's connection after the work asked before them: the day's first
    // read is no wait for the window, and a host's server that falls silent then holds the
    // worker, which gives up within HostStatementTimeoutMs, never the window. Its list is shown
    // when it arrives; a failed read keeps the last one.
    void readInsideNowOnWorker()
    {
        m_window->insideModel()->setTimedRead([this](const QDateTime &now, int overstayMinutes) {
            // The start's first read, the whole day's, comes before the terminals are connected:
            // the worker is made for it, after the sign-in as always.
            if (!m_passageThread)
                startPassageWork();
            m_passageThread->post([this, now, overstayMinutes](PassageWorker &worker) {
                DataModule *dm = worker.dataModule();
                QList<InsideNow::Visit> visits;
                QString ignored;
                if (!dm
                    || !m_workerInside.refresh(dm->database(), now, overstayMinutes, &visits,
                                               &ignored))
                    return;
                QMetaObject::invokeMethod(
                    m_window,
                    [this, now, visits = std::move(visits)]() mutable {
                        m_window->insideModel()->show(now, std::move(visits));
                    },
                    Qt::QueuedConnection);
            });
        });
    }

    void showPassages()
    {
        if (!m_passagesToShow)
            return;
        m_passagesToShow = false;
        m_window->passageRecorded();
    }

    void showPassageMessage(Dialogs::Icon icon, const QString &title, const QString &text)
    {
        ++m_openBoxes;
        m_dialogs.message(icon, title, text);
        --m_openBoxes;
    }

    // A lost database is said once, in a box under which the ticks go on (so that polling
    // resumes by itself), and in the status bar until it is back. The window's own connection
    // went with it and is opened again too, so that it shows what the worker records.
    void watchDatabaseLoss(PassageWorker &work)
    {
        QObject::connect(&work, &PassageWorker::databaseLost, m_window, [this](const QString &text) {
            m_window->statusBar()->showMessage(
                u"Veritabanı bağlantısı yok: geçişler kaydedilemiyor, yeniden "
                "deneniyor."_s);
            m_dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s, text);
        });
        QObject::connect(&work, &PassageWorker::databaseBack, m_window, [this](const QString &text) {
            QString error;
            if (!DatabaseLink::answers(m_dm.database()))
                DatabaseLink::reopen(m_dm, &error);
            m_window->statusBar()->showMessage(text, kBackMessageMs);
        });
    }

    // The worker connects the terminals; the window waits for its answer without freezing: it
    // is painted and its timers run, only the operator's input waits.
    void connectAll()
    {
        if (!m_passageThread)
            startPassageWork();
        TerminalFamily family = m_dm.session().terminalFamily;
        QString error;
        bool answered = false;
        QEventLoop waiting;
        QObject::connect(&m_passageThread->worker(), &PassageWorker::connectedAll, &waiting,
                         [&](TerminalFamily connectedFamily, const QString &text) {
                             family = connectedFamily;
                             error = text;
                             answered = true;
                             waiting.quit();
                         });
        m_passageThread->post(
            [session = sessionValues()](PassageWorker &worker) { worker.connectAll(session); });
        if (!answered)
            waiting.exec(QEventLoop::ExcludeUserInputEvents);
        m_dm.session().terminalFamily = family;
        if (!error.isEmpty()) {
            m_log->write(JournalLine::Error, error);
            m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
        }
    }

    // The health page reads and sets clocks through the worker's controls, on its thread. On a
    // desk that does not hold the terminals it has controls of its own, each borrowed from the
    // holder as it connects.
    void onWorkerTerminals(const std::function<void(TerminalSet &)> &request)
    {
        if (!m_passageThread)
            return;
        if (!m_heldHere && m_otherHolds) {
            if (!m_deskTerminals)
                m_deskTerminals = std::make_unique<TerminalSet>(
                    [this](int k) { return connectedOwn<ZkTerminal>(m_factories.zk(), k); },
                    [this](int k) {
                        return connectedOwn<SmackBioTerminal>(m_factories.smackBio(), k);
                    });
            request(*m_deskTerminals);
            return;
        }
        m_passageThread->call([&request](PassageWorker &worker) {
            if (TerminalSet *terminals = worker.terminals())
                request(*terminals);
        });
    }

    // A control of this desk's for slot k, connected to the registry row of its kind there.
    template<typename Terminal>
    std::unique_ptr<Terminal> connectedOwn(std::unique_ptr<Terminal> terminal, int k)
    {
        constexpr bool smackBio = std::is_same_v<Terminal, SmackBioTerminal>;
        for (const RegistryRow &row : m_window->terminalModel()->terminals()) {
            if (row.sira != k || (row.password == u"SMACKBIO"_s) != smackBio)
                continue;
            if constexpr (smackBio)
                terminal->OpenTcpLink(k, row.ipAdres, row.ipPort.toInt(), 0);
            else if (terminal->ConnectNetwork(row.ipAdres, row.ipPort.toInt()))
                terminal->AfterConnect(k, 5, 0);
            break;
        }
        return terminal;
    }

    Clock m_computerClock;
    DataModule &m_dm;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    TerminalLoanDesk m_loans;
    TerminalFactories m_factories;
    TerminalHealthStats m_healthStats;
    TerminalHealth m_health;
    InsideNow::Tracker m_workerInside; // used on the worker's thread only
    std::unique_ptr<EventLog> m_log;   // made with the passage work
    static constexpr int kBackMessageMs = 60000;
    bool m_tickAsked = false;    // a tick is to run or running on the worker
    bool m_tickAgain = false;    // and another was asked for meanwhile
    bool m_againByTimer = false; // by the timer, not only by terminals that woke it
    int m_openBoxes = 0;
    bool m_passagesToShow = false; // recorded passages wait to be shown
    std::unique_ptr<PassageWatcher> m_watcher;
    bool m_heldHere = false;                      // this desk's worker holds the lease
    bool m_otherHolds = false;                    // another process does
    std::unique_ptr<TerminalSet> m_deskTerminals; // the health page's on a watching desk
    // Last, so that it ends first: the worker writes the health stats until it has ended.
    std::unique_ptr<PassageThread> m_passageThread;
    MainWindow *m_window = nullptr;
};

} // namespace

namespace MainWindowWiring {

std::unique_ptr<MainWindow> create(DataModule &dm, Dialogs &dialogs,
                                   std::function<void(QWidget *)> signIn, const Clock *clock)
{
    auto *parts = new MainWindowParts(dm, dialogs, clock);
    MainWindowSeams seams = parts->seams();
    if (signIn)
        seams.signIn = std::move(signIn);
    auto window = std::make_unique<MainWindow>(dm, dialogs, std::move(seams));
    parts->attach(*window);
    return window;
}

} // namespace MainWindowWiring
