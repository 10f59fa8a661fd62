#pragma once

#include "ReportProgress.h"

#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <memory>

// A progress window for a long report run that keeps the screen drawn while the run goes on.
// It is made when the run first reports, so nothing appears over a dialog that comes before the
// run (the print dialog), and it shows only when the run takes longer than half a second.
class ProgressWindow
{
public:
    ProgressWindow(const QString &text, QWidget *parent);
    ~ProgressWindow();

    // The callback to hand to the run.
    ReportProgress callback();

private:
    QString m_text;
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
};
