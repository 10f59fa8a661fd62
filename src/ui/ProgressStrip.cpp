#include "ProgressStrip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Often enough for the bar to move and the window to answer paint requests smoothly, rarely
// enough to cost the work next to nothing.
constexpr int kPaintGapMs = 40;

// Drops input to the windows open when a run began, for as long as the run goes on.
class InputHold : public QObject
{
public:
    InputHold()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                m_windows.append(window);
        }
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!isInput(event->type()))
            return false;
        // A shortcut goes to its action, not to a widget: it belongs to the window in front.
        QWidget *window = receiver->isWidgetType() ? static_cast<QWidget *>(receiver)->window()
                                                   : QApplication::activeWindow();
        if (!window)
            return false;
        for (const QPointer<QWidget> &held : std::as_const(m_windows)) {
            if (held == window)
                return true;
        }
        return false;
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            return true;
        default:
            return false;
        }
    }

    QList<QPointer<QWidget>> m_windows;
};

} // namespace

ProgressStrip::ProgressStrip(const QString &barName, Shown shown, bool withText, QWidget *parent)
    : QWidget(parent)
    , m_shown(shown)
    , m_bar(new QProgressBar(this))
    , m_progress([this](const ProgressStep &step) { showStep(step); })
{
    setObjectName(u"progressStrip"_s);
    m_bar->setObjectName(u"progressBar"_s);
    if (!barName.isEmpty())
        m_bar->setAccessibleName(barName);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar, 1);
    if (withText) {
        m_text = new QLabel(this);
        m_text->setObjectName(u"progressLabel"_s);
        layout->addWidget(m_text);
    }
    updateVisibility();
}

ProgressStrip::~ProgressStrip() = default;

bool ProgressStrip::run(const std::function<void(const Progress &)> &job)
{
    if (!begin())
        return false;
    {
        InputHold hold;
        m_blocking = true;
        m_sincePaint.invalidate();
        job(m_progress);
        m_blocking = false;
    }
    end();
    return true;
}

bool ProgressStrip::begin()
{
    if (m_running)
        return false;
    m_running = true;
    m_counted = false;
    m_lastText.clear();
    m_progress.reset();
    m_bar->setValue(0);
    updateVisibility();
    return true;
}

void ProgressStrip::end()
{
    apply(m_progress.step());
    m_running = false;
    m_blocking = false;
    updateVisibility();
}

void ProgressStrip::cancel()
{
    if (m_running)
        m_progress.requestCancel();
}

void ProgressStrip::showStep(const ProgressStep &step)
{
    // The bar is seen only when the window paints, and setting it measures its text: work that
    // holds the thread sets it only before a pass, and at its end. A new text is shown at once:
    // it says what the work does next, which may be a long wait.
    const bool ending = step.total > 0 && step.done >= step.total;
    const bool newText = step.text != m_lastText;
    m_lastText = step.text;
    const bool due = !m_blocking || !m_sincePaint.isValid() || m_sincePaint.elapsed() >= kPaintGapMs
                     || ending || newText;
    if (due)
        apply(step);
    emit stepped(step);
    if (due && m_blocking) {
        // One pass over what is waiting, not a loop until nothing is: a source that is always
        // due (a zero timer) would otherwise hold the work up for as long as the pass may last.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_sincePaint.start();
    }
}

void ProgressStrip::apply(const ProgressStep &step)
{
    if (step.total > 0) {
        // The bar counts in ints.
        const int total = int(qMin<qint64>(step.total, std::numeric_limits<int>::max()));
        const int done = int(std::clamp<qint64>(step.done, 0, total));
        if (total != m_bar->maximum())
            m_bar->setRange(0, total);
        if (done != m_bar->value())
            m_bar->setValue(done);
        if (!m_counted) {
            m_counted = true;
            updateVisibility();
        }
    }
    if (m_text && !step.text.isNull() && step.text != m_text->text())
        m_text->setText(step.text);
}

void ProgressStrip::updateVisibility()
{
    bool barShown = false;
    switch (m_shown) {
    case Shown::WhileRunning:
        barShown = m_running && m_counted;
        break;
    case Shown::WhileRunningOrCounted:
        barShown = m_counted && (m_running || m_progress.step().done > 0);
        break;
    case Shown::Always:
        barShown = true;
        break;
    }
    m_bar->setVisible(barShown);
    setVisible(barShown || m_text != nullptr);
}
