#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Where a long job stands: `done` of `total` steps (a total of 0 when it is not known), and
// what it is doing now.
struct ProgressStep
{
    qint64 done = 0;
    qint64 total = 0;
    QString text;
};

// What every long job is handed: it tells how far it has come, and asks between its steps
// whether the operator wants it stopped. A default Progress hears nothing and is never
// cancelled, for runs that no one watches (the command line, tests of the job alone).
class Progress
{
public:
    using Listener = std::function<void(const ProgressStep &)>;

    Progress() = default;
    explicit Progress(Listener listener);

    // A count, and a text unless it is null (the text then stays what it was).
    void report(qint64 done, qint64 total, const QString &text = QString()) const;
    // A text; the count stays what it was.
    void tell(const QString &text) const;
    // The step it stands at, told again: for a job that waits on something that gives no count,
    // so that a window can go on redrawing.
    void pulse() const;
    const ProgressStep &step() const { return m_step; }

    // Asked by whoever shows the run. A job stops at its next step, where nothing is half done;
    // `onCancel` is for a job that waits on something it can break off at once.
    void requestCancel();
    bool cancelRequested() const { return m_cancelled; }
    void setOnCancel(std::function<void()> onCancel) const { m_onCancel = std::move(onCancel); }

    // Back to the start for the next run: no count, no text, not cancelled.
    void reset();

private:
    Listener m_listener;
    // A job is handed a const Progress: what it tells is kept, what the watcher decides is not
    // the job's to change.
    mutable ProgressStep m_step;
    mutable std::function<void()> m_onCancel;
    bool m_cancelled = false;
};
