#pragma once

#include "PassageWorker.h"

#include <QString>

class DataModule;
class QTextStream;

// `velindo --serve [--institution CODE]`: the passage work without a window or a sign-in, on the
// same worker as the main window's (rules, journal, reconnection, database loss, receipts). It
// polls on the window's 1500 ms timer whenever it holds the lease on the terminals and waits
// beside whoever holds it otherwise. Every passage, warning and fault is one line on `log` with
// the system journal's priority prefix ("<6>", "<4>", "<3>"). SIGTERM and SIGINT end it once the
// tick in flight has ended (exit 0); it exits 1 with a Turkish message when it cannot start, or
// when another institution's live service already holds the terminals.
namespace ServeCommand {

int run(DataModule &dm, const QString &institution, QTextStream &log,
        const PassageWorker::ReceiptStepMaker &receipt);

} // namespace ServeCommand
