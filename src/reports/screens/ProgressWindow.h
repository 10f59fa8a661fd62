#pragma once

#include "ReportProgress.h"

#include <QProgressDialog>

// A progress window for a long report run that keeps the screen drawn while the run goes on.
// It appears only when the run takes longer than half a second.
class ProgressWindow
{
public:
    ProgressWindow(const QString &text, QWidget *parent);

    // The callback to hand to the run.
    ReportProgress callback();

private:
    QProgressDialog m_dialog;
};
