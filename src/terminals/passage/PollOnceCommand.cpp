#include "PollOnceCommand.h"

#include "AppSettings.h"
#include "Clock.h"
#include "DataModule.h"
#include "DbRules.h"
#include "DisplayFormats.h"
#include "HostStatementWatchdog.h"
#include "InstitutionStore.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PassageLease.h"
#include "PassagePoller.h"
#include "TerminalRegistry.h"
#include "TerminalRules.h"
#include "TerminalSet.h"
#include "UnitOfWork.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

using namespace Qt::StringLiterals;

namespace PollOnceCommand {

// The institution to work for: CODE, or the first row when CODE is empty.
QString institutionCode(const QSqlDatabase &db, const QString &wanted, QString *error)
{
    // An empty text also fails the conversion, so it is let through here and means the first row
    // below. A text such as "12a" is refused before the database is asked.
    bool numeric = false;
    wanted.toDouble(&numeric);
    if (!wanted.isEmpty() && !numeric) {
        *error = u"Kurum kodu bir sayı olmalı: %1"_s.arg(wanted);
        return QString();
    }
    const InstitutionStore store(db);
    QString readError;
    std::optional<InstitutionStore::Record> found;
    if (wanted.isEmpty()) {
        const auto all = store.all(&readError);
        if (all && !all->isEmpty())
            found = all->first();
    } else {
        found = store.find(wanted, &readError);
    }
    // A failed read is told apart from a missing row: both leave `found` empty, so this test has
    // to come before the one on `found`.
    if (!readError.isEmpty()) {
        *error = u"Kurum okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(readError);
        return QString();
    }
    if (!found) {
        *error = wanted.isEmpty() ? u"Veritabanında kayıtlı kurum yok."_s
                                  : u"Bu kodla bir kurum yok: %1"_s.arg(wanted);
        return QString();
    }
    return found->code;
}

QString passageLine(const QSqlDatabase &db, qint64 sirakod)
{
    UnitOfWork uow(db);
    QSqlQuery q = uow.prepare(
        u"SELECT SIRAKOD, TARIH, ISLEMTIPI, GELISSAAT, CIKISSAAT, PARMAKIZINO,"
        " ILGILIKISIAD, ACIKLAMA FROM ISLEM WHERE SIRAKOD = ?"_s);
    q.addBindValue(int(sirakod));
    if (!uow.exec(q) || !q.next())
        return QString::number(sirakod);
    const QTime at = q.value(3).isNull() ? q.value(4).toTime() : q.value(3).toTime();
    return QStringList{q.value(0).toString(),    DisplayFormats::date(q.value(1).toDate()),
                       DisplayFormats::time(at), q.value(2).toString(),
                       q.value(5).toString(),    q.value(6).toString(),
                       q.value(7).toString()}
        .join(u'\t');
}

namespace {
// Takes the lease: at once when it is free; when another process holds it, after watching it
// for the lease period, unless that process renews it meanwhile (then false, said on `err`).
bool waitForLease(PassageLease &lease, QTextStream &err)
{
    QElapsedTimer waited;
    waited.start();
    while (!lease.claim()) {
        if (!lease.errorText().isEmpty() && !lease.otherHolder()) {
            err << u"Terminal kirası okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(lease.errorText())
                << Qt::endl;
            return false;
        }
        if (lease.otherIsLive() || waited.elapsed() > 2 * PassageLease::kLeaseMs) {
            err << u"Terminalleri başka bir süreç yokluyor: %1. Terminaller yoklanmadı."_s.arg(
                lease.otherHolder() ? lease.otherHolder()->describe() : QString())
                << Qt::endl;
            return false;
        }
        QThread::msleep(250);
    }
    return true;
}

// What the run ends with. A host whose server fell silent is said in plain words after the
// messages of the steps it cut short.
int finish(DataModule &dm, int code, QTextStream &err)
{
    if (!HostStatementWatchdog::instance().wasCut(dm.database()))
        return code;
    err << u"Ana makinadaki veritabanı sunucusu %1 ms içinde yanıt vermediği için bağlantı kesildi;"
           " bu turda geçiş kaydedilmedi. Okunan kayıtlar terminallerde ya da sunucudaki kayıt "
           "günlüğünde bekliyor ve bir sonraki çalıştırmada kaydedilecek."_s.arg(
               dm.settings().hostStatementTimeoutMs())
        << Qt::endl;
    return 1;
}

int runSteps(DataModule &dm, const QString &institution, QTextStream &out, QTextStream &err,
             const ReceiptStepFactory &receipt)
{
    QString error;
    const QString code = institutionCode(dm.localDatabase(), institution, &error);
    if (code.isEmpty()) {
        err << error << Qt::endl;
        return 1;
    }
    dm.session().activeInstitutionCode = code;

    QList<RegistryRow> registry;
    if (!TerminalRegistry::load(dm.database(), &registry, &error)) {
        err << u"Terminal listesi okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(error) << Qt::endl;
        return 1;
    }
    const QStringList unread = TerminalRegistry::unreadSlotNames(registry);
    bool notRead = !unread.isEmpty();
    if (!unread.isEmpty())
        err << u"Bu terminaller hiç okunmuyor (ZKTeco ailesinden terminaller yalnız 1-4. sırada "
               "yoklanır; kayıtları terminalde kalır): %1"_s.arg(unread.join(u", "_s))
            << Qt::endl;
    // The terminals are polled by one process at a time: a live holder is left alone.
    PassageLease lease([&dm] { return dm.database(); }, PassageLease::Role::Desk, code);
    lease.setLinked(0, int(registry.size()));
    if (!waitForLease(lease, err))
        return 1;
    const auto released = qScopeGuard([&lease] { lease.release(); });

    const AppSettings &settings = dm.settings();
    const TerminalTimeouts timeouts = TerminalTimeouts::fromSettings(settings);
    TerminalSet terminals(
        [&](int) {
            return std::make_unique<NetworkZkTerminal>(timeouts,
                                                       serialDevicesFromSettings(settings));
        },
        [&](int) { return std::make_unique<NetworkSmackBioTerminal>(timeouts); });
    const auto connected = TerminalRegistry::connectAll(dm.database(), registry, terminals,
                                                        timeouts.connectMs, TerminalFamily::None);
    if (!connected.error.isEmpty()) {
        err << u"Bağlantı durumu yazılamadı.\n\nVeritabanının mesajı: %1"_s.arg(connected.error)
            << Qt::endl;
        return 1;
    }
    // As at the start: the cursor back on the first row, and the family derived from it.
    dm.session().terminalFamily = connected.terminalFamily;
    if (!registry.isEmpty())
        dm.session().terminalFamily
            = TerminalRules::deriveFamily(TerminalRules::FamilyRule::MatchOrKeep, registry.first(),
                                          dm.session().terminalFamily);

    Clock clock;
    PassagePoller poller(dm, terminals, clock);
    poller.setRegistry(registry);
    poller.setTerminalGuard([&lease] { return lease.mayTouchTerminals(); });
    QObject::connect(&poller, &PassagePoller::terminalNotRead, &poller, [&](const QString &message) {
        err << message << Qt::endl;
        notRead = true;
    });
    if (receipt)
        poller.setReceiptStep(receipt(dm, clock));
    QObject::connect(&poller, &PassagePoller::passageRecorded, &poller, [&](qint64 sirakod) {
        out << passageLine(dm.database(), sirakod) << Qt::endl;
    });
    for (auto signal : {&PassagePoller::recordSkipped, &PassagePoller::warning})
        QObject::connect(&poller, signal, &poller,
                         [&](const QString &message) { err << message << Qt::endl; });
    bool failed = false;
    QObject::connect(&poller, &PassagePoller::tickFailed, &poller, [&](const QString &message) {
        err << message << Qt::endl;
        failed = true;
    });
    // Records an earlier run left in the journal are recorded at the start, whatever the family.
    // The run ends here, so the clears are confirmed now rather than with a next transaction.
    if (!poller.isOffline() && poller.recordJournal() && poller.tick())
        poller.confirmCleared();
    // A script tells "no passages" (0) from "a terminal was not read" (3).
    return failed ? 1 : notRead ? 3 : 0;
}
} // namespace

int run(DataModule &dm, const QString &institution, QTextStream &out, QTextStream &err,
        const ReceiptStepFactory &receipt)
{
    return finish(dm, runSteps(dm, institution, out, err, receipt), err);
}

} // namespace PollOnceCommand
