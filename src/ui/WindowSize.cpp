#include "WindowSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

QSize screenRoom(const QWidget *window)
{
    const QScreen *screen = window && window->screen() ? window->screen()
                                                       : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    // The window frame and title bar come on top of the size given.
    return {room.width() * 95 / 100, room.height() * 90 / 100};
}

QWidget *scrollable(QWidget *content, Qt::Orientations scrolls)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The area never makes its content smaller than the content's minimum: one set by hand
    // lets it shrink in the direction that does not scroll.
    if (!(scrolls & Qt::Horizontal)) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content->setMinimumWidth(1);
    }
    if (!(scrolls & Qt::Vertical)) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content->setMinimumHeight(1);
    }
    area->setWidget(content);
    return area;
}

void resizeWithinScreen(QWidget *window, QSize wanted)
{
    window->resize(wanted.boundedTo(screenRoom(window)));
}
