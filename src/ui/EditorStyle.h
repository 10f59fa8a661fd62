#pragma once

class QApplication;
class QString;

// The look of every data-entry editor: Cambria at 12 pixels and a light yellow
// background on the editor that has the focus. Applied once to the whole application.
void applyEditorStyle(QApplication &app);
QString editorStyleSheet();
