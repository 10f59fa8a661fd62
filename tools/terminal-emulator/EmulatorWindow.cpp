/*
 * Builds one panel per terminal and keeps it in step with the emulator. Input goes from the number
 * box through present() into the emulator; feedback comes back by the feedbackChanged signal,
 * which makes refresh() read the decisions and lines anew. A panel's position in m_panels is the
 * terminal's index in the emulator, and both directions rely on that. The window holds only a
 * reference, so the emulator must outlive it.
 */
#include "EmulatorWindow.h"

#include "Emulator.h"

#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int ShownLines = 8;

void paintLamp(QLabel *lamp, const QString &colour)
{
    // The radius of 24 is half the lamp's fixed size of 48, which makes the square label a circle;
    // change both together.
    lamp->setStyleSheet(
        u"background-color: %1; border-radius: 24px; border: 2px solid #444;"_s.arg(colour));
}
} // namespace

EmulatorWindow::EmulatorWindow(Emulator &emulator, QWidget *parent)
    : QWidget(parent)
    , m_emulator(emulator)
{
    setWindowTitle(u"Terminal emulator"_s);
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < emulator.terminalCount(); ++i) {
        auto *box = new QGroupBox(u"%1 (%2)"_s.arg(emulator.key(i), emulator.family(i)), this);
        auto *boxLayout = new QHBoxLayout(box);
        Panel panel;
        panel.lamp = new QLabel(box);
        panel.lamp->setObjectName(u"lampLabel"_s);
        panel.lamp->setFixedSize(48, 48);
        paintLamp(panel.lamp, u"#888"_s);
        panel.verdict = new QLabel(u"-"_s, box);
        panel.verdict->setObjectName(u"verdictLabel"_s);
        panel.verdict->setMinimumWidth(60);
        panel.userNumber = new QLineEdit(box);
        panel.userNumber->setObjectName(u"userNumberEdit"_s);
        panel.userNumber->setPlaceholderText(u"user number"_s);
        auto *presentButton = new QPushButton(u"present"_s, box);
        presentButton->setObjectName(u"presentButton"_s);
        panel.signalLines = new QPlainTextEdit(box);
        panel.signalLines->setObjectName(u"signalsView"_s);
        panel.signalLines->setReadOnly(true);
        panel.signalLines->setMinimumWidth(420);

        auto *left = new QVBoxLayout;
        auto *lampRow = new QHBoxLayout;
        lampRow->addWidget(panel.lamp);
        lampRow->addWidget(panel.verdict);
        left->addLayout(lampRow);
        left->addWidget(panel.userNumber);
        left->addWidget(presentButton);
        left->addStretch();
        boxLayout->addLayout(left);
        boxLayout->addWidget(panel.signalLines, 1);
        layout->addWidget(box);
        m_panels.append(panel);

        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(presentButton, &QPushButton::clicked, this, [this, i] { present(i); });
        connect(panel.userNumber, &QLineEdit::returnPressed, this, [this, i] { present(i); });
        // Shows what the emulator already holds, as the signal reports only later changes.
        refresh(i);
    }
    connect(&emulator, &Emulator::feedbackChanged, this, &EmulatorWindow::refresh);
}

void EmulatorWindow::keepInSight()
{
    // Changing a window flag hides a window that is already visible, hence the call before show().
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // A window manager keeps it above by the hint; a bare X server has none, so it is also
    // raised again now and then, over the program's windows that opened later.
    auto *raiser = new QTimer(this);
    connect(raiser, &QTimer::timeout, this, [this] { raise(); });
    raiser->start(2000);
    // Small enough to leave the program's own windows and the grid's texts uncovered.
    for (const Panel &panel : std::as_const(m_panels)) {
        panel.signalLines->setMinimumWidth(0);
        panel.signalLines->setFixedSize(220, 96);
    }
    adjustSize();
    moveToCorner();
    // Once more when the window manager has put its frame around it, which adds to the size.
    QTimer::singleShot(500, this, &EmulatorWindow::moveToCorner);
}

void EmulatorWindow::moveToCorner()
{
    if (const QScreen *display = QGuiApplication::primaryScreen()) {
        const QRect free = display->availableGeometry();
        const QRect frame = frameGeometry();
        // Shifts by the distance between the two bottom-right corners, so the frame counts as
        // well: with the free area ending at x 1919 and the frame at 699, the window moves 1220 to
        // the right.
        move(pos() + QPoint(free.right() - frame.right(), free.bottom() - frame.bottom()));
    }
}

void EmulatorWindow::refresh(int index)
{
    if (index < 0 || index >= m_panels.size())
        return;
    const Panel &panel = m_panels.at(index);
    const QList<FeedbackLog::Decision> decisions = m_emulator.decisions(index);
    // Without a decision yet, the lamp stays grey and the verdict stays "-".
    if (!decisions.isEmpty()) {
        const bool opened = decisions.last().opened;
        paintLamp(panel.lamp, opened ? u"#2e7d32"_s : u"#c62828"_s);
        panel.verdict->setText(opened ? u"opened"_s : u"shut"_s);
    }
    const QStringList lines = m_emulator.signalLines(index);
    // Keeps the newest lines: of 11, mid(3) leaves the last 8; with 5, the start is held at 0 and
    // all are shown.
    panel.signalLines->setPlainText(
        lines.mid(qMax<qsizetype>(0, lines.size() - ShownLines)).join(u'\n'));
}

void EmulatorWindow::present(int index)
{
    const Panel &panel = m_panels.at(index);
    PresentRequest request;
    request.user = panel.userNumber->text().trimmed();
    request.setTime(QDateTime::currentDateTime());
    QString error;
    // An empty number never reaches the emulator, so the error text stays empty and the hint "user
    // number?" appears instead.
    if (request.user.isEmpty() || !m_emulator.present(index, request, error)) {
        panel.verdict->setText(error.isEmpty() ? u"user number?"_s : error);
        return;
    }
    // Cleared only after success; a refused number stays in the box to be corrected.
    panel.userNumber->clear();
}
