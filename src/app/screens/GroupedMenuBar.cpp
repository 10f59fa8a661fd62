#include "GroupedMenuBar.h"

#include <QHash>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

GroupedMenuBar::GroupedMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(u"mainMenuBar"_s);
    setAccessibleName(u"Ana Menü"_s);
    setNativeMenuBar(false);
}

namespace {

// Adds a separator before the next item unless the menu is still empty.
void beginGroup(QWidget *menu)
{
    if (!menu->actions().isEmpty()) {
        if (auto *bar = qobject_cast<QMenuBar *>(menu))
            bar->addSeparator();
        else
            static_cast<QMenu *>(menu)->addSeparator();
    }
}

} // namespace

QList<QAction *> GroupedMenuBar::populate(const QList<CommandMap::Command> &commands,
                                          const std::function<void(int)> &triggered)
{
    QHash<QString, QMenu *> submenus; // by the path joined with '\n'
    QList<QAction *> actions;
    for (int i = 0; i < commands.size(); ++i) {
        const CommandMap::Command &command = commands.at(i);
        QWidget *parentMenu = this;
        QString path;
        for (const QString &name : command.menu) {
            path += name + u'\n';
            QMenu *&submenu = submenus[path];
            if (!submenu) {
                beginGroup(parentMenu);
                submenu = new QMenu(name, parentMenu);
                if (auto *bar = qobject_cast<QMenuBar *>(parentMenu))
                    bar->addMenu(submenu);
                else
                    static_cast<QMenu *>(parentMenu)->addMenu(submenu);
            }
            parentMenu = submenu;
        }
        if (command.beginsGroup)
            beginGroup(parentMenu);
        auto *action = new QAction(command.text, parentMenu);
        parentMenu->addAction(action);
        connect(action, &QAction::triggered, this, [triggered, i] { triggered(i); });
        actions.append(action);
    }
    return actions;
}

void GroupedMenuBar::paintEvent(QPaintEvent *event)
{
    QMenuBar::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    const QList<QAction *> all = actions();
    for (int i = 1; i < all.size(); ++i) {
        if (!all.at(i - 1)->isSeparator() || all.at(i)->isSeparator())
            continue;
        const QRect r = actionGeometry(all.at(i));
        if (r.isValid())
            p.drawLine(r.left() - 1, r.top() + 4, r.left() - 1, r.bottom() - 4);
    }
}
