/*
 * Wraps a window-modal progress dialog without a cancel button and hands out a callback that
 * drives it; the callback points back to this object, which must outlive the run.
 */
#include "ProgressWindow.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

ProgressWindow::ProgressWindow(const QString &text, QWidget *parent)
    : m_dialog(text, QString(), 0, 1, parent)
{
    m_dialog.setWindowTitle(u"Lütfen Bekleyiniz"_s);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
}

ReportProgress ProgressWindow::callback()
{
    return [this](qsizetype done, qsizetype total) {
        // With a range of 0 to 0 the dialog would show a busy bar, so a total of 0 becomes 1.
        m_dialog.setMaximum(int(std::max<qsizetype>(total, 1)));
        m_dialog.setValue(int(done));
        // The run holds the screen's thread; user input waits, drawing does not.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}
