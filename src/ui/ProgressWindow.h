#pragma once

#include "Progress.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class ProgressStrip;

// "Lütfen Bekleyiniz": a small window with a progress strip for long work of a screen that has
// no bar of its own (a report laid out, exported, saved, printed). It comes up only once the run
// has reported and half a second has passed since, so nothing appears over a dialog that comes
// before the run's first step (the print dialog) or for a run that ends at once.
class ProgressWindow : public QDialog
{
    Q_OBJECT
public:
    // `withStepText`: the job's own texts show under `text` (a wait that says what it waits on).
    ProgressWindow(const QString &text, QWidget *parent, bool withStepText = false);
    ~ProgressWindow() override;

    // Runs `job` as ProgressStrip::run() does.
    bool run(const std::function<void(const Progress &)> &job);

private:
    void follow(const ProgressStep &step);

    ProgressStrip *m_strip;
    QElapsedTimer m_sinceFirstStep;
};
