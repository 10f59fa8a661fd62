#include "EnterAsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool takesTabFocus(const QWidget *widget, const QWidget *window)
{
    return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
           && widget->isEnabled() && widget->isVisible() && !widget->focusProxy();
}

} // namespace

bool EnterAsTab(QWidget *sender, QKeyEvent *event)
{
    if (!sender || !event || !isEnter(event))
        return false;
    QWidget *current = QApplication::focusWidget();
    if (!current || (current != sender && !sender->isAncestorOf(current)))
        current = sender->focusWidget();
    if (!current)
        return false;
    const QWidget *window = current->window();
    for (QWidget *next = current->nextInFocusChain(); next && next != current;
         next = next->nextInFocusChain()) {
        if (takesTabFocus(next, window)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

EnterAsTabFilter::EnterAsTabFilter(QWidget *form)
    : QObject(form)
    , m_form(form)
{
}

EnterAsTabFilter *EnterAsTabFilter::install(QWidget *form)
{
    auto *filter = new EnterAsTabFilter(form);
    // Keys go to the focused control, not to the form, so the filter watches the application
    // and picks the form's own controls.
    qApp->installEventFilter(filter);
    return filter;
}

bool EnterAsTabFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isEnter(key))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget == m_form)
        return true; // a control let Enter through; the form does not act on it
    if (!m_form->isAncestorOf(widget) || widget->window() != m_form->window())
        return false;
    // A key a control ignores travels up to its parents; only its first stop moves the focus.
    if (widget == QApplication::focusWidget())
        EnterAsTab(m_form, key);
    return false;
}
