#pragma once

#include "PassagePoller.h"

class Clock;
class QPrinter;
class Tdm;

// The receipt step the polling cycles call after a saved passage: the row's person and verdict,
// the active institution's receipt switch (FAIZTIPI) and title, then the shared receipt printer.
// Printed on the default printer without a dialog, or on `printer` when one is given.
namespace CycleReceipt {

PassagePoller::ReceiptStep step(Tdm &tdm, const Clock &clock, QPrinter *printer = nullptr);

} // namespace CycleReceipt
