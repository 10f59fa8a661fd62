#include "ProgressWindow.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

ProgressWindow::ProgressWindow(const QString &text, QWidget *parent)
    : m_text(text)
    , m_parent(parent)
{
}

ProgressWindow::~ProgressWindow() = default;

ReportProgress ProgressWindow::callback()
{
    return [this](qsizetype done, qsizetype total) {
        if (!m_dialog) {
            // A progress dialog counts its half second from when it is made.
            m_dialog = std::make_unique<QProgressDialog>(m_text, QString(), 0, 1, m_parent);
            m_dialog->setWindowTitle(u"Lütfen Bekleyiniz"_s);
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(500);
        }
        m_dialog->setMaximum(int(std::max<qsizetype>(total, 1)));
        m_dialog->setValue(int(done));
        // The run holds the screen's thread; user input waits, drawing does not.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}
