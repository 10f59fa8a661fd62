#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QStringList>

// The names of the list items a view shows to screen readers and desktop test tools; a table's
// cells are no list items and are left out.
inline QStringList listItemNames(QAbstractItemView *view)
{
    QStringList names;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        if (item && item->role() == QAccessible::ListItem)
            names << item->text(QAccessible::Name);
    }
    return names;
}
