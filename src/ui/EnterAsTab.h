#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Enter moves the focus on. When `event` is Enter or Return, moves the focus from the control
// that has it inside `sender` to the next control in tab order, as Tab would; any other key does
// nothing. The event is left as it is: the control still receives the key. Returns true when the
// focus moved.
bool EnterAsTab(QWidget *sender, QKeyEvent *event);

// Installed on a data-entry screen, makes Enter in any of its controls move the focus on. The
// control still gets the key; the screen itself does not, so Enter never presses a dialog's
// default button behind the operator's back. Controls added later are covered too, and a popup
// (a combo box's list) keeps its own Enter.
class EnterAsTabFilter : public QObject
{
    Q_OBJECT
public:
    // Owned by `form`; lives as long as the form does.
    static EnterAsTabFilter *install(QWidget *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterAsTabFilter(QWidget *form);

    QWidget *m_form;
};
