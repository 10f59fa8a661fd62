#pragma once

#include "CommandMap.h"

#include <QList>
#include <QMenuBar>

#include <functional>

class QAction;

// The menu bar "Ana Menü". Filled from the command map: each command becomes an action in its
// submenu, every submenu and every command marked so begins a group. A group of the bar itself
// is shown by a thin line before it, which Qt's styles do not draw for menu-bar separators.
// It works from the keyboard as well: Alt or F10 enter the bar, every item has an access letter
// of its own within its menu, and a submenu with nothing enabled in it is shown disabled.
class GroupedMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit GroupedMenuBar(QWidget *parent = nullptr);

    // Builds the menus; `triggered` receives the index of the command in `commands`. Returns the
    // action of each command, in the order of `commands`.
    QList<QAction *> populate(const QList<CommandMap::Command> &commands,
                              const std::function<void(int)> &triggered);

    // The texts with an access letter ('&') each, unique among them: a word's first letter
    // where one is free, else any free letter; A to Z before other letters, so that every
    // keyboard can type them. A text with no free letter stays without one.
    static QStringList withAccessLetters(const QStringList &texts);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void enterFromKeyboard();
};
