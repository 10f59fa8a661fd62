#pragma once

#include <QWidget>

class Emulator;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A thin window over a running Emulator, for demonstrations: per terminal a lamp that is green
// when its last decision opened the turnstile and red when it stayed shut, a box to present a
// user number, and the last feedback lines.
class EmulatorWindow : public QWidget
{
public:
    explicit EmulatorWindow(Emulator &emulator, QWidget *parent = nullptr);

    // Beside a program that fills the screen: small, above other windows, in the bottom-right
    // corner of the screen, where the program's passage grid has room to spare. Call before
    // show().
    void keepInSight();

private:
    struct Panel
    {
        QLabel *lamp = nullptr;
        QLabel *verdict = nullptr;
        QLineEdit *userNumber = nullptr;
        QPlainTextEdit *signalLines = nullptr;
    };

    void moveToCorner();
    void refresh(int index);
    void present(int index);

    Emulator &m_emulator;
    QList<Panel> m_panels;
};
