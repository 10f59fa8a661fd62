#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, file dialogs, the text boxes' context menu) in Turkish, and
// Turkish as the program's locale. Loads Qt's Turkish translation from Qt's translations folder
// and installs it on `app`; false when that file is missing, and Qt then speaks English.
bool installTurkishQtTexts(QCoreApplication &app);
