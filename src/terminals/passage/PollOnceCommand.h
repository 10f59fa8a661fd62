#pragma once

#include "PassagePoller.h"

#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class QSqlDatabase;
class QTextStream;
class DataModule;

// `velindo --poll-once [--settings FILE] [--institution CODE]`: one polling tick from a script.
// Takes the institution CODE as the active one (default: the first KOOPERATIF row), connects
// the registry as the start does, derives terminalFamily from the first row (MatchOrKeep), records
// what the journal still holds and runs one tick (which honours "Ofline"). Prints one line per
// passage recorded; returns 0, or 1 with a Turkish message on `err`.
namespace PollOnceCommand {

// Makes the receipt step of the cycles for the run; without one, no receipt is printed.
using ReceiptStepFactory = std::function<PassagePoller::ReceiptStep(DataModule &, const Clock &)>;

// The institution a command works for: `wanted` when such a KOOPERATIF row exists, the first
// row when `wanted` is empty; empty with a Turkish message in `error` otherwise.
QString institutionCode(const QSqlDatabase &db, const QString &wanted, QString *error);

// A recorded passage as the command prints it: SIRAKOD, date, time, kind, user number, name and
// note, separated by tabs.
QString passageLine(const QSqlDatabase &db, qint64 sirakod);

// Runs the command on a data module that is already open.
int run(DataModule &dm, const QString &institution, QTextStream &out, QTextStream &err,
        const ReceiptStepFactory &receipt = {});

} // namespace PollOnceCommand
