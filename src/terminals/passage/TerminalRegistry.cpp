#include "TerminalRegistry.h"

#include "TerminalRules.h"
#include "TerminalSet.h"
#include "UnitOfWork.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace TerminalRegistry {

bool isNetworkTerminal(const RegistryRow &row)
{
    return !TerminalRules::isSerialAddress(row.ipAdres) && row.sira >= 1
           && row.sira <= TerminalSet::kSlots
           && (TerminalRules::isZkCode(row.password) || row.password == u"SMACKBIO"_s);
}

namespace {
const auto kConnected = u"Bağlandı"_s;

// Which network terminals answer, tried all at once, each on a thread of its own with a
// throwaway control: an unreachable or silent terminal then costs one connect timeout together
// with all the others. The controls are made here, since a factory may read settings, and are
// used and destroyed only by their thread.
struct Trial
{
    std::unique_ptr<ZkTerminal> zk;
    std::unique_ptr<SmackBioTerminal> smackBio;
    bool answered = false;
    std::unique_ptr<QThread> thread;
};

QList<bool> answering(const QList<RegistryRow> &rows, const TerminalSet &terminals, int waitMs)
{
    std::vector<Trial> trials(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RegistryRow &row = rows[i];
        if (!isNetworkTerminal(row))
            continue;
        Trial &trial = trials[size_t(i)];
        if (TerminalRules::isZkCode(row.password))
            trial.zk = terminals.makeZk(row.sira);
        else
            trial.smackBio = terminals.makeSmackBio(row.sira);
        trial.thread.reset(QThread::create([row, &trial] {
            if (trial.zk) {
                trial.answered = trial.zk->ConnectNetwork(row.ipAdres, row.ipPort.toInt());
                trial.zk->Disconnect();
                trial.zk.reset();
            } else if (trial.smackBio) {
                trial.answered = trial.smackBio->OpenTcpLink(row.sira, row.ipAdres,
                                                             row.ipPort.toInt(), 0);
                trial.smackBio->CloseLink(row.sira);
                trial.smackBio.reset();
            }
        }));
        trial.thread->start();
    }
    // A trial that outlasts the wait counts as no answer; its thread is still waited for.
    const QDeadlineTimer deadline(qMax(1, waitMs));
    QList<bool> answered(rows.size(), false);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Trial &trial = trials[size_t(i)];
        if (trial.thread && trial.thread->wait(deadline))
            answered[i] = trial.answered;
    }
    for (Trial &trial : trials) {
        if (trial.thread)
            trial.thread->wait();
    }
    return answered;
}
} // namespace

bool load(const QSqlDatabase &db, QList<RegistryRow> *rows, QString *error)
{
    UnitOfWork uow(db);
    QSqlQuery q = uow.prepare(
        u"SELECT SIRA, CIHAZNO, CIHAZADI, BAGTIP, IPADRES, IPPORT, MAKINENO, PORTNO, BAUDRATE,"
        " ACIKLAMA, DURUMU, PASSWORD FROM BAGLANTI"_s);
    if (!uow.exec(q)) {
        if (error)
            *error = uow.errorText();
        return false;
    }
    rows->clear();
    while (q.next()) {
        RegistryRow row;
        row.sira = q.value(0).toInt();
        row.cihazNo = q.value(1).toInt();
        row.cihazAdi = q.value(2).toString();
        row.bagTip = q.value(3).toString();
        row.ipAdres = q.value(4).toString();
        row.ipPort = q.value(5).toString();
        row.makineNo = q.value(6).toInt();
        row.portNo = q.value(7).toString();
        row.baudRate = q.value(8).toInt();
        row.aciklama = q.value(9).toString();
        row.durumu = q.value(10).toString();
        row.password = q.value(11).toString();
        rows->append(row);
    }
    return true;
}

TerminalFamily familyOf(const QList<RegistryRow> &rows, TerminalFamily currentFamily)
{
    TerminalFamily family = currentFamily;
    for (const RegistryRow &row : rows) {
        if (TerminalRules::isSerialAddress(row.ipAdres))
            family = TerminalRules::isZkCode(row.password) ? TerminalFamily::ZkTeco
                                                           : TerminalFamily::SmackBio;
        else if (TerminalRules::isZkCode(row.password))
            family = TerminalFamily::ZkTeco;
        else if (row.password == u"SMACKBIO"_s || row.password == u"GOLDENKEY"_s)
            family = TerminalFamily::None;
    }
    if (!rows.isEmpty())
        family = TerminalRules::deriveFamily(TerminalRules::FamilyRule::MatchOrKeep, rows.last(),
                                             family);
    return family;
}

QStringList unreadSlotNames(const QList<RegistryRow> &rows)
{
    QStringList named;
    for (const RegistryRow &row : rows) {
        if (isUnreadSlot(row))
            named << u"%1. terminal %2"_s.arg(row.sira).arg(row.cihazAdi.trimmed());
    }
    return named;
}

bool isUnreadSlot(const RegistryRow &row)
{
    return TerminalRules::isZkCode(row.password) && row.sira > kLastZkPolledSlot
           && row.sira <= TerminalSet::kSlots;
}

ConnectResult connectAll(const QSqlDatabase &db, QList<RegistryRow> &rows, TerminalSet &terminals,
                         int connectTimeoutMs, TerminalFamily currentFamily)
{
    ConnectResult result;
    // Room beyond the connect timeout for the greeting of a terminal that did connect.
    const QList<bool> answered = answering(rows, terminals, 2 * connectTimeoutMs + 500);
    QList<qsizetype> connected;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RegistryRow &row = rows[i];
        const int k = row.sira;
        if (TerminalRules::isSerialAddress(row.ipAdres)) {
            // Each slot keeps its own control, so a serial terminal does not take over the
            // control of slot 1 and is polled under its own slot.
            if (ZkTerminal *zk = terminals.zk(k)) {
                zk->CommPort = TerminalRules::serialPort(row.ipAdres);
                zk->ConnectSerial(zk->CommPort, 1, row.baudRate);
            }
            continue;
        }
        if (TerminalRules::isZkCode(row.password)) {
            ZkTerminal *zk = terminals.zk(k);
            if (zk && answered[i] && zk->ConnectNetwork(row.ipAdres, row.ipPort.toInt())) {
                zk->AfterConnect(k, 5, 0);
                connected.append(i);
            }
        }
        if (row.password == u"SMACKBIO"_s) {
            SmackBioTerminal *sb = terminals.smackBio(k);
            if (sb && answered[i] && sb->OpenTcpLink(k, row.ipAdres, row.ipPort.toInt(), 0))
                connected.append(i);
        }
        if (row.password == u"GOLDENKEY"_s) {
            if (k >= 1 && k <= TerminalSet::kSlots) // slots above 8 are ignored
                connected.append(i);
        }
    }

    UnitOfWork uow(db);
    for (const qsizetype i : connected) {
        if (!uow.exec(u"UPDATE BAGLANTI SET ACIKLAMA = ? WHERE SIRA = ?"_s,
                      {kConnected, rows[i].sira})) {
            result.error = uow.errorText();
            break;
        }
        rows[i].aciklama = kConnected;
        result.markedSlots.append(rows[i].sira);
    }
    if (result.error.isEmpty() && !uow.commit())
        result.error = uow.errorText();
    result.terminalFamily = familyOf(rows, currentFamily);
    return result;
}

} // namespace TerminalRegistry
