#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, file dialogs, the text boxes' context menu) in Turkish, and
// Turkish as the program's locale. Loads Qt's Turkish translation from Qt's translations folder
// and installs it on `app`, with the few file dialog texts that translation lacks; false when
// that file is missing, and Qt then speaks English.
bool installTurkishQtTexts(QCoreApplication &app);

// Dates that Qt formats by the system's locale (the file dialog's "Date Modified") in Turkish
// when no locale is set for the whole process (LC_ALL) or for dates (LC_TIME). Numbers stay as
// the system reads them, so the database client is not touched. Call before the application
// object is made.
void preferTurkishDates();
