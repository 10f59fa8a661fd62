/*
 * Runs the main window: it lays out the menu, passage grid, terminal grid and detail panels, signs
 * the user in, and keeps the panels in step with the current passage. The constructor only builds
 * and connects; start, queued by the first show, signs in and loads the data. From then on most
 * updates pass through currentPassageChanged, whether the operator moves in the grid or new
 * passages arrive on top. Menu commands go through runCommand, which checks the user's right,
 * opens the screen and then refreshes what that screen may have changed. Work with the terminals
 * themselves is left to the callbacks in m_seams.
 */
#include "MainWindow.h"

#include "AccessibleNames.h"
#include "AllowancePanel.h"
#include "AllowancePanelView.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "GridColumns.h"
#include "GroupedMenuBar.h"
#include "InsideNowModel.h"
#include "ModulePassword.h"
#include "OptionHelp.h"
#include "PassageDetailsView.h"
#include "PassagePoller.h"
#include "PassageTableModel.h"
#include "PhotoView.h"
#include "RecordCommandBar.h"
#include "SlidingGridScroll.h"
#include "TerminalGridModel.h"
#include "TerminalRules.h"
#include "WindowSize.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

const QString headerText = u"VELINDO TUVALET TAKİP PROGRAMI"_s;
// Replaces the short window title once an institution has been loaded in start.
const QString windowCaption
    = u"VELINDO TUVALET TAKİP PROGRAMI (PARMAK İZİ - KART - YÜZ OKUMALI TURNİKE GEÇİŞ SİSTEMLİ)"_s;

// The grid is made without a parent; the layout or tab widget it is added to takes ownership.
QTableView *readOnlyGrid(const QString &name)
{
    auto *grid = new QTableView;
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    return grid;
}

} // namespace

// m_data is built from m_seams.clock, so m_seams has to stay declared before m_data in the class.
// m_panelReads gets a function rather than a connection, so the database is asked for when it is
// needed and not fixed before the sign-in.
MainWindow::MainWindow(DataModule &dm, Dialogs &dialogs, MainWindowSeams seams, QWidget *parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
    , m_seams(std::move(seams))
    , m_data(dm, m_seams.clock)
    , m_panelReads([&dm] { return dm.database(); })
{
    setObjectName(u"MainWindow"_s);
    setWindowTitle(u"Velindo Tuvalet Takip Programı"_s);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    // The menu bar sits under the header, so it is a widget of the window's body.
    m_menuBar = new GroupedMenuBar;
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    // m_commandActions runs parallel to CommandMap::commands(): action i belongs to command i, and
    // the same index comes back to runCommand. Until the sign-in only Exit is enabled.
    m_commandActions = m_menuBar->populate(commands, [this](int i) { runCommand(i); });
    for (int i = 0; i < commands.size(); ++i)
        m_commandActions[i]->setEnabled(commands.at(i).screen == CommandMap::Screen::Exit);
    layout->addWidget(m_menuBar);
    layout->addWidget(buildTabs());

    m_passages = new PassageTableModel(m_dm, this);
    m_passageGrid = readOnlyGrid(u"passageGrid"_s);
    AccessibleNames::name(m_passageGrid, u"Geçişler"_s);
    m_passageGrid->setModel(m_passages);
    // Needs both the grid and its model, so it is attached after setModel.
    new SlidingGridScroll(m_passageGrid, m_passages);
    m_passageGrid->setColumnHidden(PassageTableModel::IslemAd, true);
    m_passageGrid->horizontalHeader()->setStretchLastSection(true);
    // Columns fit the newest rows, which are on top; measuring only those keeps a resize cheap
    // enough to follow every passage.
    m_passageGrid->horizontalHeader()->setResizeContentsPrecision(50);
    // With this policy the grid's own actions form its right-click menu, so adding
    // m_deleteRowAction below is all the menu needs.
    m_passageGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_deleteRowAction = new QAction(u"Satır Sil"_s, m_passageGrid);
    m_deleteRowAction->setObjectName(u"deleteRowAction"_s);
    m_passageGrid->addAction(m_deleteRowAction);
    layout->addWidget(m_passageGrid, 1);
    setCentralWidget(central);
    buildStatusBar();

    connect(m_deleteRowAction, &QAction::triggered, this, &MainWindow::deleteCurrentRow);
    // setModel gives the view a new selection model, so this connection must come after it; made
    // earlier it would watch the discarded one.
    connect(m_passageGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::currentPassageChanged);
    connect(m_passageGrid, &QTableView::doubleClicked, this, &MainWindow::refreshAllowancePanel);
    connect(m_passages, &PassageTableModel::databaseError, this, &MainWindow::showDatabaseError);
    connect(m_downloadButton, &QPushButton::clicked, this, &MainWindow::downloadFromTerminals);

    // The timer runs for the window's whole life; its ticks do nothing while terminalFamily is 0.
    m_pollTimer.setObjectName(u"pollTimer"_s);
    m_pollTimer.setInterval(PassagePoller::kIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &MainWindow::pollTick);
    m_pollTimer.start();

    // Sized to the screen as well, for desktops without a window manager that would maximise it.
    if (const QScreen *display = QGuiApplication::primaryScreen())
        setGeometry(display->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

MainWindow::~MainWindow() = default;

// The bar paints its own black background, since the window's palette is white. Its 24 pixels hold
// the 19 pixel font, so change the two together.
QWidget *MainWindow::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"headerBar"_s);
    header->setFixedHeight(24);
    header->setAutoFillBackground(true);
    QPalette black = header->palette();
    black.setColor(QPalette::Window, Qt::black);
    header->setPalette(black);

    QFont font = header->font();
    font.setBold(true);
    font.setPixelSize(19);
    m_headerCaption = new QLabel(headerText);
    m_headerCaption->setObjectName(u"headerCaption"_s);
    m_headerCaption->setFont(font);
    m_headerCaption->setStyleSheet(u"color: #00ffff;"_s);
    m_institutionLabel = new QLabel;
    m_institutionLabel->setObjectName(u"institutionLabel"_s);
    m_institutionLabel->setFont(font);
    m_institutionLabel->setStyleSheet(u"color: #ffff00;"_s);

    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    layout->addWidget(m_headerCaption);
    layout->addWidget(m_institutionLabel);
    layout->addStretch(1);
    return header;
}

// Spare width is shared 3 : 3 : 2 between the details, the allowance panel and the terminal group,
// while the photo takes only what it needs. With 800 spare pixels they would be given about 300,
// 300 and 200.
QWidget *MainWindow::buildTabs()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    m_details = new PassageDetailsView;
    row->addWidget(m_details, 3);
    m_photo = new PhotoView;
    row->addWidget(m_photo, 0, Qt::AlignTop);
    m_allowance = new AllowancePanelView;
    row->addWidget(m_allowance, 3);

    auto *connection = new QGroupBox(u"Bağlantı - Online ve Ofline Veri Alma İşlemi"_s);
    connection->setObjectName(u"connectionGroup"_s);
    auto *column = new QVBoxLayout(connection);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    m_terminals = new TerminalGridModel(m_dm, this);
    m_terminalGrid = readOnlyGrid(u"terminalGrid"_s);
    AccessibleNames::name(m_terminalGrid, connection->title()); // a table reads no group title
    m_terminalGrid->setModel(m_terminals);
    // A selection would paint over the state colours; the current row still counts.
    m_terminalGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // The columns follow their texts: a drift mark put before a name later widens it.
    fitColumnsToTexts(m_terminalGrid);
    column->addWidget(m_terminalGrid, 1);
    m_downloadButton = new QPushButton(u"Cihazdan Verileri Al"_s);
    m_downloadButton->setObjectName(u"downloadButton"_s);
    column->addWidget(m_downloadButton);
    row->addWidget(connection, 2);

    auto *tabs = new QTabWidget;
    tabs->setObjectName(u"passageTabs"_s);
    tabs->setFixedHeight(181);
    // The panel keeps its height; a narrow or scaled screen scrolls it sideways.
    tabs->addTab(scrollable(page, Qt::Horizontal),
                 u"Parmak İzli - Kartlı - Yüz Tanımalı Giriş Çıkış İşlemi"_s);
    tabs->addTab(buildInsideTab(tabs), QString());
    return tabs;
}

QWidget *MainWindow::buildInsideTab(QTabWidget *tabs)
{
    m_inside = new InsideNowModel(m_dm, m_seams.clock ? *m_seams.clock : m_computerClock, this);
    QTableView *grid = readOnlyGrid(u"insideGrid"_s);
    AccessibleNames::name(grid, u"İçeridekiler"_s); // the tab's caption without its count
    grid->setModel(m_inside);
    grid->horizontalHeader()->setStretchLastSection(true);
    const auto caption = [](int count) { return u"İçeridekiler (%1)"_s.arg(count); };
    tabs->setTabText(1, caption(0));
    // One refresh of this list updates three things: the count in the tab's caption, the column
    // widths and the highlighted rows of the passage grid. m_passages is created after the tabs in
    // the constructor, so no refresh may be started before that point.
    connect(m_inside, &InsideNowModel::refreshed, this, [this, tabs, grid, caption](int count) {
        tabs->setTabText(tabs->indexOf(grid), caption(count));
        widenColumnsForRows(grid, m_inside->rowsToMeasure());
        m_passages->setHighlighted(m_inside->overstayingEntries(), InsideNowModel::overstayColour());
    });
    return grid;
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"mainStatusBar"_s);
    const QString texts[] = {u"Velindo Yazılım"_s, u"www.velindo.com.tr"_s, u"Destek Hattı"_s};
    for (const QString &text : texts)
        bar->addWidget(new QLabel(text));
    // An empty label that takes the stretch, keeping the contact texts apart from the notice and
    // the version on the right.
    bar->addWidget(new QLabel, 1);
    auto *version = new QLabel(u"Versiyon "_s + OptionHelp::version());
    version->setObjectName(u"versionLabel"_s);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_modulePasswordNotice = new QLabel(
        u"Modül şifresini değiştiriniz: Genel Tanımlar › Modül Şifresi Değiştir"_s);
    m_modulePasswordNotice->setToolTip(u"Modül şifresi hâlâ programın hazır gelen şifresi; bu "
                                       u"şifre kılavuzda yazılıdır ve herkesçe bilinir."_s);
    m_modulePasswordNotice->setObjectName(u"modulePasswordNotice"_s);
    m_modulePasswordNotice->setStyleSheet(u"color: #b00000;"_s);
    // Hidden until showModulePasswordNotice has a signed-in user to judge by.
    m_modulePasswordNotice->hide();
    bar->addPermanentWidget(m_modulePasswordNotice);
    bar->addPermanentWidget(version);
}

void MainWindow::showModulePasswordNotice()
{
    // Only an administrator can change it, so only an administrator is told.
    m_modulePasswordNotice->setVisible(m_dm.session().userRole == UserRole::Administrator
                                       && ModulePassword::isDefault(m_dm.settings()));
}

// A later opener for the same screen replaces the earlier one, and an empty one leaves the command
// disabled. The commands are judged again at once, so screens may be registered before or after
// the sign-in.
void MainWindow::setScreen(CommandMap::Screen screen, ScreenOpener open)
{
    m_screens.insert(screen, std::move(open));
    enableCommands();
}

void MainWindow::enableCommands()
{
    // A command is offered when its screen is there and the signed-in user may open it.
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    // Exit is skipped, so it stays enabled whatever the role. A screen without an entry in
    // m_screens yields an empty function, which counts as false.
    for (int i = 0; i < commands.size(); ++i) {
        const CommandMap::Screen screen = commands.at(i).screen;
        if (screen != CommandMap::Screen::Exit)
            m_commandActions[i]->setEnabled(bool(m_screens.value(screen))
                                            && CommandMap::allows(m_dm.session().userRole, screen));
    }
}

// The zero timer lets the show event finish first, so start, which may ask for a sign-in, runs
// from the event loop. Several shows may queue it more than once; start itself sees to it that
// only one run does the work.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, &MainWindow::start);
}

bool MainWindow::start()
{
    if (m_started)
        return m_dm.session().loginAccepted;
    // Set before the sign-in, not after it: a sign-in that runs its own event loop could otherwise
    // let a second queued start in. Such a second call only reports the session's state so far.
    m_started = true;
    if (m_seams.signIn)
        m_seams.signIn(this);
    // A refused or abandoned sign-in closes the window, and none of the loading below takes place.
    if (!m_dm.session().loginAccepted) {
        close();
        return false;
    }
    enableCommands();
    showModulePasswordNotice();
    if (!m_dm.session().activeInstitutionCode.isEmpty()) {
        // Comes before the passages are loaded, because moving to the first passage fills the
        // allowance panel, which reads m_institution.
        loadInstitution();
        if (!m_terminals->reload())
            showDatabaseError(m_terminals->errorText());
        reloadPassages();
        QString error;
        if (!m_data.fillMissingCreditDates(&error))
            showDatabaseError(error);
        if (m_seams.connectAllTerminals)
            m_seams.connectAllTerminals();
        // The registry is read a second time so that the grid reflects the state after the
        // connection attempts. Going to the first terminal comes after it and settles which row
        // deriveFamily uses at the end of this block.
        m_terminals->reload();
        goToFirstTerminal();
        goToFirstPassage();
        setWindowTitle(windowCaption);
        m_headerCaption->setText(headerText);
        // Emptied so that a failure already reported for the credit dates is not shown again after
        // the name lookup.
        error.clear();
        const auto own
            = InstitutionStore(m_dm.database()).find(m_dm.session().activeInstitutionCode, &error);
        m_institutionLabel->setText(u" - "_s + (own ? own->unvani : QString()) + u' ');
        if (!error.isEmpty())
            showDatabaseError(error);
        m_data.ensureBackupFolder();
        deriveFamily(TerminalRules::FamilyRule::MatchOrKeep);
    }
    refreshAllowancePanel();
    return true;
}

// Called at start and again after a command marked ReopenInstitution. It falls back to the main
// database when the local one is not open, and to a default record when the code is not found, so
// m_institution never keeps the previous institution's values.
void MainWindow::loadInstitution()
{
    QString error;
    // The working mode and the panel switch come from the local file, which the sign-in never
    // moves to a host.
    const QSqlDatabase local = m_dm.localDatabase();
    m_institution = InstitutionStore(local.isOpen() ? local : m_dm.database())
                        .find(m_dm.session().activeInstitutionCode, &error)
                        .value_or(InstitutionStore::Record{});
    if (!error.isEmpty())
        showDatabaseError(error);
}

void MainWindow::runCommand(int index)
{
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    if (index < 0 || index >= commands.size())
        return;
    const CommandMap::Command &command = commands.at(index);
    if (command.screen == CommandMap::Screen::Exit) {
        close();
        return;
    }
    // The opener is copied, so it stays valid even if m_screens changes while the screen is open.
    // The right is tested here as well as in enableCommands, so a disabled menu entry is not the
    // only barrier.
    const ScreenOpener open = m_screens.value(command.screen);
    if (!open || !CommandMap::allows(m_dm.session().userRole, command.screen))
        return;
    // Polling goes on while a screen is open: a screen that talks to a terminal borrows just
    // that one from its poller when it opens its link, and gives it back as it closes.
    if (command.reportKind >= 0)
        m_dm.session().reportKind = command.reportKind;
    // Done before the screen opens. A failure is shown, but the screen opens all the same.
    if (command.clearDurum) {
        QString error;
        if (!m_data.clearDurum(&error))
            showDatabaseError(error);
    }
    open(this);
    if (m_seams.screenClosed)
        m_seams.screenClosed();
    // Runs after the opener has returned, and uses the terminal row that is current by then.
    deriveFamily(command.rule);
    switch (command.after) {
    case CommandMap::After::Nothing:
        break;
    case CommandMap::After::ReloadPassages:
        reloadPassages();
        break;
    case CommandMap::After::ReopenInstitution:
        loadInstitution();
        break;
    case CommandMap::After::RecheckModulePassword:
        showModulePasswordNotice();
        break;
    }
}

// Leaves the session's family alone for Keep or when no terminal is registered. Otherwise the row
// is forced into range: without a current row the index is -1 and becomes 0, and with three
// terminals a row of 5 would become 2.
void MainWindow::deriveFamily(CommandMap::FamilyRule rule)
{
    const QList<RegistryRow> &terminals = m_terminals->terminals();
    if (terminals.isEmpty() || rule == CommandMap::FamilyRule::Keep)
        return;
    // The registry row current in the terminal grid decides, the first one unless the operator
    // chose another.
    const int row = qBound(0, m_terminalGrid->currentIndex().row(), int(terminals.size()) - 1);
    m_dm.session().terminalFamily = TerminalRules::deriveFamily(rule, terminals.at(row),
                                                                m_dm.session().terminalFamily);
}

void MainWindow::pollTick()
{
    if (m_seams.pollTick)
        m_seams.pollTick();
}

// Does nothing unless the working mode is "Ofline". Moving to the first terminal does not derive
// the family again; the one already in the session decides, and a family outside the three listed
// starts no cycle.
void MainWindow::downloadFromTerminals()
{
    if (m_institution.workingMode != u"Ofline"_s)
        return;
    goToFirstTerminal();
    // Card-reader installations carry the card-reader family, so it fetches their records too.
    const TerminalFamily family = m_dm.session().terminalFamily;
    if ((family == TerminalFamily::ZkTeco || family == TerminalFamily::SmackBio
         || family == TerminalFamily::CardReader)
        && m_seams.runCycle)
        m_seams.runCycle(family);
}

// Brings newly stored passages into the grid without a full reload. fetchNewer returns the number
// of rows added on top, or a negative value on failure; kNotNow is tested first because it alone
// leads to another try. A result of 0 still refreshes the current row's panels.
void MainWindow::passageRecorded()
{
    m_inside->timedRefresh();
    const int added = m_passages->fetchNewer();
    if (added == PassageTableModel::kNotNow) {
        // The host does not answer now: shown once it does, without waiting for it here.
        if (!m_showAgainAsked)
            QTimer::singleShot(kShowAgainMs, this, [this] {
                // Cleared before the call, so that this try can ask for another one if the host
                // still does not answer. While the flag is set, further passages add no timers,
                // and one retry picks up all of them.
                m_showAgainAsked = false;
                passageRecorded();
            });
        m_showAgainAsked = true;
        return;
    }
    if (added < 0)
        return;
    // New rows are on top, so three added rows are rows 0, 1 and 2. The smaller of the two numbers
    // is used so that no row beyond the table is measured.
    QList<int> newRows(std::min(added, m_passages->rowCount()));
    std::iota(newRows.begin(), newRows.end(), 0);
    widenColumnsForRows(m_passageGrid, newRows);
    // The first row becomes current, which brings its photo and allowance figures.
    goToFirstPassage();
    // Comes last, when the current row is already the top one, so the model is told the row in use
    // now and not the one left behind.
    m_passages->forgetOldRows(currentPassageRow());
}

// Reads everything anew, unlike passageRecorded, and ends on the newest row; a row the operator
// had chosen is not kept.
void MainWindow::reloadPassages()
{
    m_inside->timedRefresh();
    m_passages->reload();
    fitPassageColumns();
    goToFirstPassage();
}

void MainWindow::fitPassageColumns()
{
    m_passageGrid->resizeColumnsToContents();
    // Sizing to contents also sizes the last column; let it fill the rest of the width again.
    QHeaderView *header = m_passageGrid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

// Gives -1 when no row is current, which the callers test for.
int MainWindow::currentPassageRow() const
{
    return m_passageGrid->currentIndex().isValid() ? m_passageGrid->currentIndex().row() : -1;
}

// Makes the top row current and has the panels follow it. When the current row changes, the
// selection model's signal calls currentPassageChanged, so it is called directly only where no
// such signal can be counted on: for an empty table, or when row 0 is current already.
void MainWindow::goToFirstPassage()
{
    if (m_passages->rowCount() == 0) {
        currentPassageChanged();
        return;
    }
    const QModelIndex first = m_passages->index(0, PassageTableModel::Sirakod);
    if (m_passageGrid->currentIndex().row() == 0) {
        // Rows added on top keep the current index on row 0, but it now shows another passage.
        currentPassageChanged();
    } else {
        m_passageGrid->setCurrentIndex(first);
    }
    m_passageGrid->scrollToTop();
}

// Sets the row that deriveFamily will use; with no terminals nothing happens.
void MainWindow::goToFirstTerminal()
{
    if (m_terminals->rowCount() > 0)
        m_terminalGrid->setCurrentIndex(m_terminalGrid->model()->index(0, 0));
}

// Fills the details, memos, photo and allowance figures for the current passage. Without a row the
// details are shown for -1 and the memos are emptied, but photo and figures stay. When reading is
// not allowed only the details change, as they come from rows already in the model.
void MainWindow::currentPassageChanged()
{
    const int row = currentPassageRow();
    m_details->showRow(*m_passages, row);
    if (row < 0) {
        m_allowance->setMemos(QString(), QString());
        return;
    }
    if (!MainWindowData::mayRead(m_dm))
        return;
    QString error;
    const qint64 sirakod = m_passages->value(row, PassageTableModel::Sirakod).toLongLong();
    m_allowance->setMemos(m_data.konu(sirakod, &error),
                          m_passages->text(row, PassageTableModel::Aciklama));
    const QString person = m_passages->text(row, PassageTableModel::IlgiliKisiKod);
    // A passage without a person leaves the last photo and figures in place. For a person without
    // a stored photo an empty array is passed on, so the view is still told about the change.
    if (!person.isEmpty()) {
        const auto photo = m_data.photo(person, &error);
        m_photo->showPhoto(photo ? photo->resim : QByteArray());
        refreshAllowancePanel();
    }
    if (!error.isEmpty())
        showDatabaseError(error);
}

// Also runs on a double click, which works the figures out again for the same row. It needs a row
// with a person and permission to read; otherwise the boxes stay as they are.
void MainWindow::refreshAllowancePanel()
{
    const int row = currentPassageRow();
    if (row < 0 || m_passages->text(row, PassageTableModel::IlgiliKisiKod).isEmpty()
        || !MainWindowData::mayRead(m_dm))
        return;
    QString error;
    const auto figures
        = AllowancePanel::figures(m_panelReads,
                                  m_passages->value(row, PassageTableModel::Sirakod).toLongLong(),
                                  m_institution.dogyer, &error);
    // Without figures (the panel switched off) the boxes keep what they showed last.
    if (figures)
        m_allowance->setFigures(figures->allowance, figures->used, figures->remaining,
                                figures->minutesInside);
    else if (!error.isEmpty())
        showDatabaseError(error);
}

void MainWindow::deleteCurrentRow()
{
    const int row = currentPassageRow();
    if (row < 0)
        return;
    // Taken before asking: passages that arrive while the question is open move the rows.
    const qint64 chosen = m_passages->value(row, PassageTableModel::Sirakod).toLongLong();
    if (!m_dialogs.askYesNo(Dialogs::Icon::Warning, u"Uyarı"_s, RecordCommandBar::deleteQuestion()))
        return;
    QString error;
    // On failure the grid is left untouched; after a success the reload moves to the newest
    // passage.
    if (!m_data.deletePassage(chosen, &error)) {
        showDatabaseError(error);
        return;
    }
    reloadPassages();
}

// Database failures reach the operator through here, whether they come from a direct call or from
// the passage model's databaseError signal.
void MainWindow::showDatabaseError(const QString &text)
{
    m_dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, text);
}
