#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The pieces the messaging screens share: the bold title strip over a screen and a toolbar
// button that Enter never presses by accident.
namespace MessagingWidgets {

QLabel *titleStrip(const QString &text, QWidget *parent);
QPushButton *button(const QString &name, const QString &text, QWidget *parent);

} // namespace MessagingWidgets
