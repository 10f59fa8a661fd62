#pragma once

#include "CommandMap.h"

#include <QList>
#include <QMenuBar>

#include <functional>

class QAction;

// The menu bar "Ana Menü". Filled from the command map: each command becomes an action in its
// submenu, every submenu and every command marked so begins a group. A group of the bar itself
// is shown by a thin line before it, which Qt's styles do not draw for menu-bar separators.
class GroupedMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit GroupedMenuBar(QWidget *parent = nullptr);

    // Builds the menus; `triggered` receives the index of the command in `commands`. Returns the
    // action of each command, in the order of `commands`.
    QList<QAction *> populate(const QList<CommandMap::Command> &commands,
                              const std::function<void(int)> &triggered);

protected:
    void paintEvent(QPaintEvent *event) override;
};
