#pragma once

#include "ReceiptPrinter.h"

class QPrinter;

// The passage receipt on paper. Apart from the receipt's layout because Qt's printer support
// links the widgets.
namespace PaperReceipt {

// Prints one copy on the default printer, with no dialog. On Failed, `error` holds a Turkish
// message for the caller to show.
ReceiptPrinter::Outcome print(const ReportPage &page, QString *error = nullptr);
// The same on a printer the caller has set up.
ReceiptPrinter::Outcome printOn(QPrinter &printer, const ReportPage &page, QString *error = nullptr);
// An output for ReceiptPrinter: the default printer, or `printer` when one is given.
ReceiptPrinter::Output output(QPrinter *printer = nullptr);

} // namespace PaperReceipt
