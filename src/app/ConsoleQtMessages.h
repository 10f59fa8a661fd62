#pragma once

// A command-line run (a report, the service, a cron job) prints only its own lines: Qt's notes
// about the session it runs in ("XDG_RUNTIME_DIR not set", a missing platform theme) are left
// out of its output, which scripts and the system journal read. Qt's critical and fatal messages
// still reach standard error. The program's own lines never go through Qt's message functions.
void keepQtNotesOffTheConsole();
