#pragma once

#include <QSize>
#include <Qt>

class QWidget;

// Gives `window` the size it wants, but never more than fits the screen it is on (less a
// margin for the panel and the window frame), so a screen and its buttons stay reachable on a
// 1366×768 screen and at 150 % scale.
void resizeWithinScreen(QWidget *window, QSize wanted);
// The room a window may take on the screen `window` is on.
QSize screenRoom(const QWidget *window);
// `content` inside a frameless scroll area that scrolls only when the window is smaller than
// what `content` needs, so a small or scaled screen shows scroll bars instead of cut boxes. In
// a direction that does not scroll, `content` shrinks to the room there is, as without the area.
QWidget *scrollable(QWidget *content, Qt::Orientations scrolls = Qt::Horizontal | Qt::Vertical);
