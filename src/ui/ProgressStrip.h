#pragma once

#include "Progress.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

// The progress bar of a screen's long work, with the text beside it where the screen has one,
// and the one way this program keeps a window painting while such work runs.
//
// Work that holds the window's thread (a copy to a terminal, rows written one by one, a report
// laid out) runs through run(): a step it reports lets the event loop make one pass over what is
// waiting (paint the windows, serve timers and sockets), at most every 40 ms and whenever the
// work tells a new text. Input to the windows that were open when the run began is dropped
// meanwhile, so a second click on the button that started the work, or on any other, cannot
// start anything inside the run; a window the work opens itself (a question, the print dialog)
// takes input as usual.
//
// Work that runs from the event loop by itself (requests that answer later) is bracketed by
// begin() and end() and only shows its steps.
class ProgressStrip : public QWidget
{
    Q_OBJECT
public:
    // When the bar is seen: only while work runs, also after a run that counted something (it
    // shows how far that run got), or always.
    enum class Shown { WhileRunning, WhileRunningOrCounted, Always };

    // `barName` is the bar's accessible name (none when empty); `withText` adds the text of the
    // steps beside the bar, which stays after the run.
    ProgressStrip(const QString &barName, Shown shown, bool withText, QWidget *parent);
    ~ProgressStrip() override;

    // Runs `job` here and now. False, without running it, while a run is under way.
    bool run(const std::function<void(const Progress &)> &job);
    // For work that answers through the event loop: false while a run is under way.
    bool begin();
    void end();

    bool isRunning() const { return m_running; }
    const Progress &progress() const { return m_progress; }
    // Asks the run to stop (see Progress::requestCancel); nothing when none runs.
    void cancel();

    QProgressBar *bar() const { return m_bar; }

signals:
    // After each step the work reports, before the event loop's pass.
    void stepped(const ProgressStep &step);

private:
    void showStep(const ProgressStep &step);
    void apply(const ProgressStep &step);
    void updateVisibility();

    Shown m_shown;
    QProgressBar *m_bar;
    QLabel *m_text = nullptr;
    Progress m_progress;
    QElapsedTimer m_sincePaint;
    QString m_lastText;
    bool m_running = false;
    bool m_blocking = false;
    bool m_counted = false;
};
