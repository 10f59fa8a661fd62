/*
 * Lists terminals and lets the operator read all their clocks again or set the clock of the
 * current one. measureAll and setClockOfCurrent both work through TerminalHealth while the window
 * waits, then refresh the model, put the current row back and report through say(). open() allows
 * clock reads for as long as the dialog lives, and the first showing starts a measurement by
 * itself.
 */
#include "TerminalHealthDialog.h"

#include "TerminalHealthModel.h"
#include "WindowSize.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TerminalHealthDialog::TerminalHealthDialog(TerminalHealth &health,
                                           const QList<RegistryRow> &registry, QWidget *parent)
    : QDialog(parent)
    , m_health(health)
{
    setObjectName(u"terminalHealthDialog"_s);
    setWindowTitle(u"Cihaz Durumu"_s);
    resizeWithinScreen(this, {820, 360});
    auto *layout = new QVBoxLayout(this);

    auto *caption = new QLabel(u"&Cihazlar"_s);
    layout->addWidget(caption);
    m_model = new TerminalHealthModel(health, registry, this);
    m_table = new QTableView;
    m_table->setObjectName(u"terminalHealthTable"_s);
    m_table->setModel(m_model);
    m_table->setAccessibleName(u"Cihazlar"_s);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    caption->setBuddy(m_table);
    layout->addWidget(m_table, 1);

    m_message = new QLabel;
    m_message->setObjectName(u"terminalHealthMessage"_s);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    m_setClock = new QPushButton(u"Saati Eşitle"_s);
    m_setClock->setObjectName(u"setClockButton"_s);
    auto *refresh = new QPushButton(u"Yenile"_s);
    refresh->setObjectName(u"refreshButton"_s);
    auto *close = new QPushButton(u"Kapat"_s);
    close->setObjectName(u"closeButton"_s);
    buttons->addWidget(m_setClock);
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_setClock, &QPushButton::clicked, this, &TerminalHealthDialog::setClockOfCurrent);
    connect(refresh, &QPushButton::clicked, this, &TerminalHealthDialog::measureAll);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Selecting the first row gives the clock button a target from the start; with no rows the
    // button is disabled.
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, 0));
    m_setClock->setEnabled(m_model->rowCount() > 0);
}

void TerminalHealthDialog::open(TerminalHealth &health, const QList<RegistryRow> &registry,
                                QWidget *parent)
{
    health.setClockReadsAllowed(true);
    // Declared before the dialog, so it runs after the dialog is destroyed, and also when an
    // exception leaves this function.
    const auto disallow = qScopeGuard([&health] { health.setClockReadsAllowed(false); });
    TerminalHealthDialog dialog(health, registry, parent);
    dialog.exec();
}

void TerminalHealthDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being minimised, so the flag limits
    // the automatic measurement to the first time.
    if (!m_measured) {
        m_measured = true;
        measureAll();
    }
}

void TerminalHealthDialog::say(const QStringList &problems, const QString &done)
{
    m_message->setText(problems.isEmpty() ? done : problems.join(u'\n'));
}

void TerminalHealthDialog::measureAll()
{
    // Each read is bounded; a terminal that went away costs one timeout, then fails at once.
    m_message->setText(u"Cihaz saatleri okunuyor..."_s);
    // The loop below keeps the event loop from running, so a normal update would appear only after
    // the reads; repaint() draws the text now.
    m_message->repaint();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set needs exactly one restore, whichever way the
    // method ends.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Kept as a number so the row can be selected again after the refresh; it is -1 when nothing
    // is current.
    const int current = m_table->currentIndex().row();
    QStringList problems;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const RegistryRow &terminal = m_model->terminalAt(row);
        // A terminal without a control is passed over and not reported as a problem.
        if (!TerminalHealth::controlOf(terminal))
            continue;
        QString error;
        // A failure does not stop the loop. If the second of three terminals fails, the third is
        // still read, and the message is that one error instead of the closing text.
        if (!m_health.measureDrift(terminal, &error))
            problems << error;
    }
    m_model->refresh();
    if (current >= 0)
        m_table->setCurrentIndex(m_model->index(current, 0));
    say(problems, u"Cihaz saatleri okundu."_s);
}

void TerminalHealthDialog::setClockOfCurrent()
{
    const int row = m_table->currentIndex().row();
    // An invalid index has row -1, so having no current row ends here.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, unlike the reference in measureAll, because the name is still needed for the message
    // after the model has been refreshed.
    const RegistryRow terminal = m_model->terminalAt(row);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    QString error;
    const bool set = m_health.setClock(terminal, &error);
    m_model->refresh();
    m_table->setCurrentIndex(m_model->index(row, 0));
    say(set ? QStringList() : QStringList{error},
        u"%1: cihaz saati bilgisayarın saatine eşitlendi."_s.arg(terminal.cihazAdi));
}
