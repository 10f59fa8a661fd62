#pragma once

class QApplication;

// Keys that work alike on every screen: Tab and Shift+Tab move between controls and leave a
// grid (the arrows move inside it), so walking a screen by Tab never changes the current record
// of a grid on the way; and Shift+F10 opens a control's pop-up menu as the context-menu key does.
// Installed once for the whole application.
void installKeyboardPolicy(QApplication &app);
