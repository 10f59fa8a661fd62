#pragma once

#include "ReceiptPrinter.h"

#include <functional>

class Clock;
class DataModule;

// The receipt step the polling cycles call after a saved passage: the row's person and verdict,
// the active institution's receipt switch (FAIZTIPI) and title from the local file's record (the
// main connection may be on a host), then the receipt goes to
// `output`. The step returns false with a Turkish message when the receipt could not be made.
namespace CycleReceipt {

std::function<bool(qint64 sirakod, QString *error)> step(DataModule &dm, const Clock &clock,
                                                         ReceiptPrinter::Output output);

} // namespace CycleReceipt
