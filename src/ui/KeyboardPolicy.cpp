#include "KeyboardPolicy.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace {

// Where a pop-up menu opened from the keyboard appears: on the current cell of a grid, in the
// middle of any other control.
QPoint menuPlace(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        const QRect cell = view->visualRect(view->currentIndex());
        if (cell.isValid())
            return view->viewport()->mapTo(view, cell.center());
    }
    return widget->rect().center();
}

class KeyboardPolicy : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                view->setTabKeyNavigation(false);
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            auto *widget = qobject_cast<QWidget *>(watched);
            const bool menuKey = key->key() == Qt::Key_Menu
                                 || (key->key() == Qt::Key_F10
                                     && key->modifiers() == Qt::ShiftModifier);
            if (widget && menuKey && widget->contextMenuPolicy() != Qt::NoContextMenu
                && widget->contextMenuPolicy() != Qt::PreventContextMenu) {
                const QPoint place = menuPlace(widget);
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, place,
                                       widget->mapToGlobal(place));
                QCoreApplication::sendEvent(widget, &menu);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installKeyboardPolicy(QApplication &app)
{
    // Polish reaches a widget once, before it is first shown: grids made later are covered too.
    app.installEventFilter(new KeyboardPolicy(&app));
}
