#pragma once

#include <QMainWindow>

// The program's window until the real main window takes over: its title and nothing else.
class PlaceholderMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlaceholderMainWindow(QWidget *parent = nullptr);
};
