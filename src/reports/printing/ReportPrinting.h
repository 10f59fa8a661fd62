#pragma once

#include "PreparedReport.h"
#include "Progress.h"

#include <QString>

class QPrinter;
class QWidget;

// A prepared report on paper, through the system's print dialog.
namespace ReportPrinting {

enum class Outcome { Printed, Cancelled, Failed };

// Asks for the printer, pages and copies with the system's print dialog and prints. On Failed,
// `error` holds a Turkish message.
Outcome printWithDialog(const PreparedReport &report, QWidget *parent, QString *error = nullptr,
                        const Progress &progress = {});
// Prints on a printer the caller has set up, honouring its page range.
Outcome printOn(QPrinter &printer, const PreparedReport &report, QString *error = nullptr,
                const Progress &progress = {});

} // namespace ReportPrinting
