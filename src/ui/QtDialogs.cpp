/*
 * Answers the Dialogs calls with modal boxes. Each call builds its box on the stack, runs it with
 * exec() and returns once that loop ends, so the caller waits for the answer. Message and prompt
 * texts go through ConsoleDialogs::plainLines() first.
 */
#include "QtDialogs.h"

#include "ConsoleDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtDialogs::QtDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QWidget *QtDialogs::parentWidget() const
{
    // Looked up for each box, so without a fixed parent a box opened from a modal screen belongs
    // to that screen. With no active window either, the box has no parent.
    return m_parent ? m_parent : QApplication::activeWindow();
}

void QtDialogs::message(Icon icon, const QString &title, const QString &text)
{
    showMessage(icon, title, text, false);
}

void QtDialogs::messageWithYes(Icon icon, const QString &title, const QString &text)
{
    showMessage(icon, title, text, true);
}

void QtDialogs::showMessage(Icon icon, const QString &title, const QString &text, bool yes)
{
    const QMessageBox::StandardButton only = yes ? QMessageBox::Yes : QMessageBox::Ok;
    QMessageBox box(boxIcon(icon), title, ConsoleDialogs::plainLines(text), only, parentWidget());
    // The standard button keeps its role and result; only its caption is replaced.
    box.button(only)->setText(yes ? u"Evet"_s : u"Tamam"_s);
    box.exec();
}

bool QtDialogs::askYesNo(Icon icon, const QString &title, const QString &text, Preferred preferred)
{
    QMessageBox box(boxIcon(icon), title, ConsoleDialogs::plainLines(text),
                    QMessageBox::Yes | QMessageBox::No, parentWidget());
    box.button(QMessageBox::Yes)->setText(u"Evet"_s);
    box.button(QMessageBox::No)->setText(u"Hayır"_s);
    // The default button is the one Enter presses. Escape or closing the box answers No even when
    // Yes is preferred, because QMessageBox takes the single button with the No role as its escape
    // button.
    box.setDefaultButton(preferred == Preferred::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputText(const QString &title, const QString &prompt,
                                            bool masked, const QString &initial)
{
    QInputDialog box(parentWidget());
    box.setWindowTitle(title);
    box.setLabelText(ConsoleDialogs::plainLines(prompt));
    box.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(initial);
    box.setOkButtonText(u"Tamam"_s);
    box.setCancelButtonText(u"İptal"_s);
    // Cancelling gives no value, while accepting an empty line gives an empty string; callers can
    // tell the two apart.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void QtDialogs::endProgram()
{
    QCoreApplication::exit(0);
    // exit() does nothing to a loop that has not started; a queued call ends that one too.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
