#pragma once

#include "Session.h"

#include "RegistryRow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TerminalSet;

// The terminal registry BAGLANTI: reading its rows and the connect-all step of the start.
namespace TerminalRegistry {

// A ZKTeco-family or SmackBio terminal reached over TCP in slot 1 to 8: the rows connect-all
// connects over the network.
bool isNetworkTerminal(const RegistryRow &row);

// The ZKTeco cycle reads slots 1 to this one; ZKTeco-family terminals above it are never read.
constexpr int kLastZkPolledSlot = 4;
// A ZKTeco-family terminal on a slot the cycle never reads (5 to 8).
bool isUnreadSlot(const RegistryRow &row);
// Those rows as a warning names them ("5. terminal Giriş"), in registry order.
QStringList unreadSlotNames(const QList<RegistryRow> &rows);

// The terminal family the connect-all step leaves: each row's code in turn, then MatchOrKeep on
// the last row. It does not depend on which terminals answered.
TerminalFamily familyOf(const QList<RegistryRow> &rows, TerminalFamily currentFamily);

// Every row in the table's stored order. False with the database's message on an error.
bool load(const QSqlDatabase &db, QList<RegistryRow> *rows, QString *error);

struct ConnectResult
{
    TerminalFamily terminalFamily
        = TerminalFamily::None; // MatchOrKeep on the last row after the step
    QList<int> markedSlots;     // slots marked "Bağlandı", in registry order
    QString error;              // the database's message when the marking failed
};

// Connects every row as the start does and marks the connected rows "Bağlandı" in registry
// order. The network terminals are first tried all at once, each on its own thread with a
// throwaway control, so unreachable terminals cost one connect timeout together rather than
// one each; only those that answered are then connected, one after another, on the caller's
// thread, which keeps the controls. `connectTimeoutMs` bounds how long the trial waits.
ConnectResult connectAll(const QSqlDatabase &db, QList<RegistryRow> &rows, TerminalSet &terminals,
                         int connectTimeoutMs, TerminalFamily currentFamily);

} // namespace TerminalRegistry
