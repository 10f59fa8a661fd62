/*
 * Builds the main menu from a flat command list and makes it usable from the keyboard. populate()
 * creates submenus as the command paths name them, then assigns access letters, then ties each
 * submenu's enabled state to its items; the last two steps need the complete menus. Separators put
 * on the bar between groups are what paintEvent() later turns into thin lines. F10 is translated
 * into the key events of a lone Alt.
 */
#include "GroupedMenuBar.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// Lets Alt enter the bar whatever the desktop's style says; only the bar uses it.
class KeyboardMenuStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

GroupedMenuBar::GroupedMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(u"mainMenuBar"_s);
    setAccessibleName(u"Ana Menü"_s);
    // A native bar would be drawn by the platform, out of reach of the style and the painting
    // below.
    setNativeMenuBar(false);
    auto *style = new KeyboardMenuStyle;
    // setStyle() does not take ownership, so the bar is made the parent that deletes the style.
    style->setParent(this);
    setStyle(style);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // With window context F10 works wherever the focus is within the bar's window.
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &GroupedMenuBar::enterFromKeyboard);
}

void GroupedMenuBar::enterFromKeyboard()
{
    // F10 enters the bar exactly as a lone Alt does: the same key events, through the bar's
    // own handling of Alt.
    QWidget *focus = QApplication::focusWidget();
    // When the focus is in another window or nowhere, the events go to the bar's own window.
    QWidget *target = focus && focus->window() == window() ? focus : window();
    QKeyEvent altPressed(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    // Key events start out accepted. Ignored, this one can pass from the focused widget up through
    // its parents to the window.
    altPressed.ignore();
    QCoreApplication::sendEvent(target, &altPressed);
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &altDown);
    // The release follows with no other key in between, which is what tells a lone Alt from a
    // shortcut.
    QKeyEvent altReleased(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &altReleased);
}

// Goes through the texts in order and gives each the first free letter by preference, so earlier
// items have first choice: "File", "Find", "Edit" become "&File", "F&ind", "&Edit". A text whose
// letters are all taken stays without one.
QStringList GroupedMenuBar::withAccessLetters(const QStringList &texts)
{
    QSet<QChar> taken;
    // Letters are compared in upper case, where both "i" and "ı" become "I" and so compete for one
    // key. "İ" stays itself and does not count as typable.
    const auto key = [](QChar c) { return c.toUpper(); };
    const auto typable = [](QChar c) { return c.toUpper() >= u'A' && c.toUpper() <= u'Z'; };
    QStringList out;
    for (QString text : texts) {
        // Ampersands in the text are doubled first, so that Qt shows them instead of reading them
        // as access marks.
        text.replace(u'&', u"&&"_s);
        int chosen = -1;
        // Word initials first, then any letter; each pass keyboard letters before others.
        for (int pass = 0; pass < 4 && chosen < 0; ++pass) {
            const bool initialsOnly = pass < 2;
            const bool typableOnly = pass % 2 == 0;
            for (int i = 0; i < text.size() && chosen < 0; ++i) {
                const QChar c = text.at(i);
                const bool initial = i == 0 || !text.at(i - 1).isLetterOrNumber();
                // A letter right after an ampersand is passed over, as a third ampersand there
                // would confuse the mark: in "R&&D" the "D" is never chosen.
                if (c.isLetter() && (initial || !initialsOnly) && (typable(c) || !typableOnly)
                    && !taken.contains(key(c)) && (i == 0 || text.at(i - 1) != u'&'))
                    chosen = i;
            }
        }
        if (chosen >= 0) {
            taken.insert(key(text.at(chosen)));
            text.insert(chosen, u'&');
        }
        out << text;
    }
    return out;
}

namespace {

// Gives the items of `menu` and of its submenus their access letters.
void giveAccessLetters(QWidget *menu)
{
    // Each menu level starts with no letters taken, so a submenu may reuse a letter of the bar.
    // This must run once per menu, because a second run would double the marks already set.
    QList<QAction *> items;
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // Both lists skip separators together, so text i belongs to item i when the results are
        // written back.
        items << a;
        texts << a->text();
        if (a->menu())
            giveAccessLetters(a->menu());
    }
    const QStringList lettered = GroupedMenuBar::withAccessLetters(texts);
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setText(lettered.at(i));
}

// A submenu is enabled while anything in it is.
void followItems(QMenu *submenu)
{
    const auto update = [submenu] {
        bool any = false;
        for (const QAction *a : submenu->actions())
            any = any || (!a->isSeparator() && a->isEnabled());
        // The submenu's own action sits in its parent menu, so changing it signals the parent, and
        // nested menus follow up to the bar. A submenu with no items is disabled.
        submenu->menuAction()->setEnabled(any);
    };
    for (QAction *a : submenu->actions()) {
        if (!a->isSeparator())
            QObject::connect(a, &QAction::enabledChanged, submenu, update);
    }
    // The signals report later changes only, so the starting state is set here.
    update();
}

// Adds a separator before the next item unless the menu is still empty.
void beginGroup(QWidget *menu)
{
    if (!menu->actions().isEmpty()) {
        // The two classes have no common addSeparator(), hence the cast. Whatever is not a bar is
        // taken to be a QMenu, which callers must ensure.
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
            // A path of "A" then "B" gives the keys "A\n" and "A\nB\n", so submenus of the same
            // name under different parents stay apart.
            path += name + u'\n';
            // The reference points into the hash, where a new key starts as null, so assigning to
            // it below also registers the menu.
            QMenu *&submenu = submenus[path];
            if (!submenu) {
                // Each new submenu is set off from what precedes it, even if its command does not
                // begin a group.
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
        // The callback is copied along with the command's position, so it stays usable after this
        // call. The same position finds the action in the returned list.
        connect(action, &QAction::triggered, this, [triggered, i] { triggered(i); });
        actions.append(action);
    }
    giveAccessLetters(this);
    // The hash has no fixed order, which does no harm: a parent handled before its child is
    // corrected by the child's signal.
    for (QMenu *submenu : std::as_const(submenus))
        followItems(submenu);
    return actions;
}

void GroupedMenuBar::paintEvent(QPaintEvent *event)
{
    // The bar is painted first, or it would cover the lines.
    QMenuBar::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    const QList<QAction *> all = actions();
    for (int i = 1; i < all.size(); ++i) {
        // A line is drawn to the left of an item that directly follows a separator, so the first
        // item never gets one.
        if (!all.at(i - 1)->isSeparator() || all.at(i)->isSeparator())
            continue;
        const QRect r = actionGeometry(all.at(i));
        // An item that has no place on the bar has no valid rectangle and is skipped.
        if (r.isValid())
            p.drawLine(r.left() - 1, r.top() + 4, r.left() - 1, r.bottom() - 4);
    }
}
