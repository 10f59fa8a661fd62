/*
 * Puts a window around an SqlRunner and shows what the runner reports. The buttons and the menu
 * entry call the runner. Its runningChanged signal comes back to showRunning, which switches the
 * controls, while its finished signal and new rows in its result model put the runner's summary
 * into the status label. open names the signed-in user before the modal loop starts, and reject
 * stops the runner before the window closes.
 */
#include "SqlDialog.h"

#include "DataModule.h"
#include "FormFields.h"
#include "WindowSize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using FormFields::button;

SqlDialog::SqlDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_runner(std::move(db), dialogs)
{
    setWindowTitle(SqlRunner::caption());
    QLabel *title = FormFields::titleStrip(u"SQL Ekranı "_s, this);

    auto *page = new QWidget(this);
    auto *label = new QLabel(u"SQL Cümlesi"_s, page);
    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(u"sqlEdit"_s);
    // Tab moves on to the grid and the buttons instead of typing a tab character, so the box can
    // be left by keyboard.
    m_text->setTabChangesFocus(true);
    label->setBuddy(m_text);
    m_grid = new QTableView(page);
    m_grid->setObjectName(u"resultGrid"_s);
    m_grid->setAccessibleName(u"Sonuç"_s);
    // The view does not own its model: the rows belong to the runner and appear here as the runner
    // adds them.
    m_grid->setModel(&m_runner.result());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_status = new QLabel(page);
    m_status->setObjectName(u"statusLabel"_s);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(label);
    pageLayout->addWidget(m_text, 1);
    pageLayout->addWidget(m_grid, 2);
    pageLayout->addWidget(m_status);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(page, u"SQL Ekranı"_s);

    m_run = button(u"runButton"_s, u"SQL Çalıştır"_s, this);
    m_stop = button(u"stopButton"_s, u"Durdur"_s, this);
    m_commit = button(u"commitButton"_s, u"Commit"_s, this);
    auto *cancel = button(u"cancelButton"_s, u"Vazgeç"_s, this);
    // A menu of a bar rather than of a button: a screen reader finds the entries of a bar's
    // menu by name, a button's menu stays out of its reach until it is open.
    m_scripts = new QMenuBar(this);
    m_scripts->setObjectName(u"scriptsMenuBar"_s);
    m_scripts->setNativeMenuBar(false);
    QMenu *menu = m_scripts->addMenu(u"SQL ler"_s);
    QAction *upgrade = menu->addAction(u"Yeni SQL ler"_s);
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {m_run, m_stop, m_commit, cancel})
        bar->addWidget(b);
    bar->addWidget(m_scripts);
    bar->addStretch(1);

    // The text is read at the moment of the click, so later typing does not touch the statement
    // already handed over.
    connect(m_run, &QPushButton::clicked, this, [this] { m_runner.run(m_text->toPlainText()); });
    connect(m_stop, &QPushButton::clicked, &m_runner, &SqlRunner::stop);
    connect(m_commit, &QPushButton::clicked, &m_runner, &SqlRunner::commit);
    connect(cancel, &QPushButton::clicked, this, &SqlDialog::reject);
    connect(upgrade, &QAction::triggered, &m_runner, &SqlRunner::upgrade);
    connect(&m_runner, &SqlRunner::runningChanged, this, &SqlDialog::showRunning);
    connect(&m_runner, &SqlRunner::finished, this, [this] {
        m_status->setText(m_runner.summary());
        m_grid->resizeColumnsToContents();
    });
    // Rows added to the result refresh the summary too, but the column widths stay as the finished
    // handler left them.
    connect(&m_runner.result(), &QAbstractItemModel::rowsInserted, this,
            [this] { m_status->setText(m_runner.summary()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(tabs, 1);
    layout->addLayout(bar);
    resizeWithinScreen(this, {900, 640});
    // No runningChanged has arrived yet, so the idle state is set by hand: everything enabled
    // except "Durdur".
    showRunning(false);
}

SqlDialog::~SqlDialog() = default;

void SqlDialog::showRunning(bool running)
{
    m_run->setEnabled(!running);
    m_commit->setEnabled(!running);
    m_scripts->setEnabled(!running);
    m_stop->setEnabled(running);
    // Only the start writes a text here; at the end the finished handler replaces it with the
    // summary.
    if (running)
        m_status->setText(u"Çalışıyor..."_s);
}

// Escape and the window's close button end up here as well as "Vazgeç", so the stop belongs here
// and not in the button's handler.
void SqlDialog::reject()
{
    // A statement still running is stopped first; the runner waits for it as it closes.
    m_runner.stop();
    QDialog::reject();
}

void SqlDialog::open(DataModule &dm, Dialogs &dialogs, QWidget *parent, const QString &user,
                     const Clock *clock)
{
    SqlDialog screen(dm.database(), dialogs, parent);
    // This has to come before exec(), which returns only once the window has closed.
    screen.runner().setSignedIn(user, clock);
    screen.exec();
}
