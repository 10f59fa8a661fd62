/*
 * Runs a job through an inner progress strip and decides, on the steps the strip passes on,
 * whether the wait is long enough to show a window. The signal arrives before the strip's event
 * pass, so a window shown in follow() can be painted in that pass.
 */
#include "ProgressWindow.h"

#include "ProgressStrip.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Work that ends sooner needs no window.
constexpr int kShowAfterMs = 500;
} // namespace

ProgressWindow::ProgressWindow(const QString &text, QWidget *parent, bool withStepText)
    : QDialog(parent)
    , m_strip(new ProgressStrip(QString(), ProgressStrip::Shown::Always, withStepText, this))
{
    setObjectName(u"progressWindow"_s);
    setWindowTitle(u"Lütfen Bekleyiniz"_s);
    setWindowModality(Qt::WindowModal);
    auto *label = new QLabel(text, this);
    label->setObjectName(u"progressWindowLabel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_strip);
    setMinimumWidth(320);
    connect(m_strip, &ProgressStrip::stepped, this, &ProgressWindow::follow);
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::run(const std::function<void(const Progress &)> &job)
{
    m_sinceFirstStep.invalidate();
    const bool ran = m_strip->run(job);
    hide();
    return ran;
}

void ProgressWindow::follow(const ProgressStep &step)
{
    // The first step only starts the clock: with steps at 0, 300 and 600 ms the window comes up at
    // the third, unless that one completes the total.
    if (!m_sinceFirstStep.isValid()) {
        m_sinceFirstStep.start();
        return;
    }
    const bool ending = step.total > 0 && step.done >= step.total;
    if (!isVisible() && !ending && m_sinceFirstStep.elapsed() >= kShowAfterMs)
        show();
}
