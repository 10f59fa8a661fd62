#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SmackBioTerminal;
class ZkTerminal;

// Writes a person's card to every terminal of the registry through the operations of the
// terminal's own family: a ZKTeco-family terminal ("ZKSOFTWARE", "MAGICPASS") takes it with
// SetCardNumber and WriteUser, the user's other values kept as the terminal holds them; every
// other row is tried through the SmackBio link and PutCardNumber, as before. Each terminal that
// did not take the card (not reached, or a call refused) is named, so the operator is never told
// a card was written where it was not.
class TerminalCardWriter
{
public:
    // Either control may be null: the rows of its family then do not take the card.
    TerminalCardWriter(ZkTerminal *zk, SmackBioTerminal *smackBio);

    // Reads the terminal registry. False with the database's message; nothing is written then.
    bool readRegistry(const QSqlDatabase &db, QString *error);
    bool hasTerminals() const { return !m_terminals.isEmpty(); }

    // Writes `card` for the terminal user `enrolNumber`; a ZKTeco terminal that lacks the user
    // gets one named `name`. Returns the terminals that did not take it, in the registry's order.
    QStringList write(int enrolNumber, qint64 card, const QString &name);

    // The lines that follow a completion message: the terminals that did not take a card, each
    // with the count of cards it missed when `counts` is given. Empty when all took theirs.
    static QString notTakenText(const QStringList &terminals, const QList<int> &counts = {});

private:
    struct Row
    {
        int sira = 0;
        QString name, address, port, password;
        int baudRate = 0;
        QString label() const;
    };
    bool writeZk(const Row &row, int enrolNumber, qint64 card, const QString &name);
    bool writeSmackBio(const Row &row, int enrolNumber, qint64 card);

    ZkTerminal *m_zk;
    SmackBioTerminal *m_smackBio;
    QList<Row> m_terminals;
};
