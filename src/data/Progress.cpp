/*
 * Keeps the last step told and hands it to the listener within the calling thread, while a cancel
 * request raises a flag that the job has to ask for.
 */
#include "Progress.h"

Progress::Progress(Listener listener)
    : m_listener(std::move(listener))
{
}

void Progress::report(qint64 done, qint64 total, const QString &text) const
{
    m_step.done = done;
    m_step.total = total;
    if (!text.isNull())
        m_step.text = text;
    if (m_listener)
        m_listener(m_step);
}

void Progress::tell(const QString &text) const
{
    m_step.text = text;
    if (m_listener)
        m_listener(m_step);
}

void Progress::pulse() const
{
    if (m_listener)
        m_listener(m_step);
}

void Progress::requestCancel()
{
    if (m_cancelled)
        return;
    // Set first, so a callback that asks cancelRequested() already gets true.
    m_cancelled = true;
    if (m_onCancel)
        m_onCancel();
}

void Progress::reset()
{
    m_step = {};
    m_onCancel = {};
    m_cancelled = false;
}
