/*
 * Writes one card number to each terminal listed in BAGLANTI and gathers the labels of those that
 * did not take it. readRegistry has to run first, since write walks the rows it stored. The
 * password column of a row selects the control used, and each attempt opens and closes its own
 * connection, so a failure at one terminal does not stop the next.
 */
#include "TerminalCardWriter.h"

#include "SmackBioTerminal.h"
#include "TerminalRules.h"
#include "UnitOfWork.h"
#include "ZkTerminal.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
constexpr int kCardItem = 11;

// The same user whether the terminal keeps the number as typed (" 0025") or plain ("25").
bool sameUser(const QString &onTerminal, int enrolNumber)
{
    // Without the flag, a text that is no number would convert to 0 and match user 0.
    bool numeric = false;
    const int number = onTerminal.trimmed().toInt(&numeric);
    return numeric && number == enrolNumber;
}
} // namespace

TerminalCardWriter::TerminalCardWriter(ZkTerminal *zk, SmackBioTerminal *smackBio)
    : m_zk(zk)
    , m_smackBio(smackBio)
{
}

QString TerminalCardWriter::Row::label() const
{
    // With sira 3, name "Kapı" and a blank address the label is "Kapı (Sıra 3)"; without the name
    // it is "Sıra 3".
    const QString place = address.trimmed().isEmpty() ? u"Sıra %1"_s.arg(sira)
                                                      : u"Sıra %1, %2"_s.arg(sira).arg(address);
    return name.trimmed().isEmpty() ? place : u"%1 (%2)"_s.arg(name.trimmed(), place);
}

bool TerminalCardWriter::readRegistry(const QSqlDatabase &db, QString *error)
{
    // Cleared before the query, so after a failed read write finds no terminals and sends nothing.
    m_terminals.clear();
    UnitOfWork uow(db);
    QList<QVariantList> rows;
    if (!uow.fetch(u"SELECT SIRA, CIHAZADI, IPADRES, IPPORT, PASSWORD, BAUDRATE FROM BAGLANTI"
                   " ORDER BY SIRA"_s,
                   {}, 6, &rows)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    for (const QVariantList &r : std::as_const(rows))
        m_terminals.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(),
                            r.value(3).toString(), r.value(4).toString().trimmed(),
                            r.value(5).toInt()});
    return true;
}

QStringList TerminalCardWriter::write(int enrolNumber, qint64 card, const QString &name)
{
    // Every terminal is tried: one that cannot be reached costs only its connect timeout.
    QStringList notTaken;
    for (const Row &row : std::as_const(m_terminals)) {
        const bool taken = TerminalRules::isZkCode(row.password)
                               ? writeZk(row, enrolNumber, card, name)
                               : writeSmackBio(row, enrolNumber, card);
        if (!taken)
            notTaken << row.label();
    }
    return notTaken;
}

bool TerminalCardWriter::writeZk(const Row &row, int enrolNumber, qint64 card, const QString &name)
{
    if (!m_zk)
        return false;
    ZkTerminal &zk = *m_zk;
    const int machine = row.sira;
    bool connected = false;
    if (TerminalRules::isSerialAddress(row.address)) {
        // The port is stored in the control and also passed to the call; the row's own number
        // serves as the machine number throughout.
        zk.CommPort = TerminalRules::serialPort(row.address);
        connected = zk.ConnectSerial(zk.CommPort, machine, row.baudRate);
    } else {
        bool numeric = false;
        // A blank or non-numeric port falls back to the port that belongs to the terminal's code.
        const int port = row.port.trimmed().toInt(&numeric);
        connected = zk.ConnectNetwork(row.address,
                                      numeric ? port : TerminalRules::ipPortFor(row.password));
    }
    if (!connected)
        return false;
    // The user as the terminal holds it: only its card changes.
    QString number = QString::number(enrolNumber), userName = name, password;
    // These starting values, with the given name and an empty password, are what a user new to the
    // terminal gets.
    int privilege = 0;
    bool enabled = true;
    bool written = false;
    // When the users cannot be read nothing is written, because an existing user would otherwise
    // be overwritten with the starting values.
    if (zk.ReadUsersToBuffer(machine)) {
        QString n, nm, pw;
        int pr = 0;
        bool en = true;
        while (zk.NextUser(machine, n, nm, pw, pr, en)) {
            if (sameUser(n, enrolNumber)) {
                // The number goes back as the terminal spells it: for user 25 held as " 0025", "
                // 0025" is written, not "25".
                number = n;
                userName = nm;
                password = pw;
                privilege = pr;
                enabled = en;
                break;
            }
        }
        // WriteUser has no card argument, so the card must be set on the control before it.
        zk.SetCardNumber(QString::number(card));
        written = zk.WriteUser(machine, number, userName, password, privilege, enabled);
    }
    // Reached on every path after a successful connect, also when the users could not be read.
    zk.Disconnect();
    return written;
}

bool TerminalCardWriter::writeSmackBio(const Row &row, int enrolNumber, qint64 card)
{
    if (!m_smackBio)
        return false;
    SmackBioTerminal &sb = *m_smackBio;
    if (!sb.OpenTcpLink(row.sira, row.address, row.port.trimmed().toInt(), 0))
        return false;
    int reference = 0;
    // Only the card item is sent; the user's other values are neither read nor written here.
    const bool written = sb.PutCardNumber(row.sira, enrolNumber, kCardItem, 0, reference, card);
    sb.CloseLink(row.sira);
    return written;
}

QString TerminalCardWriter::notTakenText(const QStringList &terminals, const QList<int> &counts)
{
    if (terminals.isEmpty())
        return {};
    QStringList lines;
    // Counts pair with terminals by index, and a shorter list is allowed: terminals A and B with
    // counts {3} give "- A: 3 kart" and "- B".
    for (qsizetype i = 0; i < terminals.size(); ++i)
        lines << (i < counts.size() ? u"- %1: %2 kart"_s.arg(terminals[i]).arg(counts[i])
                                    : u"- %1"_s.arg(terminals[i]));
    return u"Kartı almayan terminaller (ulaşılamadı ya da kartı kabul etmedi):\n"_s
           + lines.join(u'\n');
}
