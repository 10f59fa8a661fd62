// The crash test: a polling process is killed with SIGKILL at random instants while records
// arrive at two emulated terminals, and started again; in the end every identification that was
// presented is in ISLEM exactly once. Run for ZKTeco terminals, SmackBio terminals and card
// readers in turn.
//
//   proof_crash [--kills N] [--seed S]
//
// Prints one line: kills, presented, recorded, lost, doubled. Exit 1 when anything was lost or
// doubled.

#include "ProofRig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

using namespace ProofRig;

namespace {

const QDateTime kFirst{QDate(2024, 3, 7), QTime(0, 0)};

// The child: polls the database of `settings` back to back until it is killed, or for `ticks`
// ticks when that is above 0.
int victim(const QString &settingsFile, Kind kind, int ticks)
{
    AppSettings settings(settingsFile);
    Clock clock;
    Polling polling;
    QString error;
    TerminalTimeouts timeouts;
    if (!polling.start(settings, kind, clock, timeouts, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 2;
    }
    QTextStream(stdout) << "ready" << Qt::endl;
    for (int i = 0; ticks <= 0 || i < ticks; ++i) {
        polling.tick();
        QThread::msleep(5);
    }
    return 0;
}

// "slot|user|date|hh:mm" of the i-th identification; each minute of the days from kFirst holds
// one, so card readers (no seconds) tell them apart too.
struct Presented
{
    int slot;
    int user;
    QDateTime at;
    QString key() const
    {
        return u"%1|%2|%3"_s.arg(slot).arg(user).arg(at.toString(u"yyyy-MM-dd HH:mm"_s));
    }
};

Presented presentedAt(int i)
{
    return {1 + i % 2, 25 + (i / 2) % 10, kFirst.addSecs(60LL * i)};
}

struct Count
{
    int kills = 0;
    int presented = 0;
    int recorded = 0;
    int lost = 0;
    int doubled = 0;
};

bool runKind(Kind kind, int kills, QRandomGenerator &random, const QString &self, Count &total,
             QTextStream &out)
{
    QTextStream err(stderr);
    TestDatabase db;
    EmulatorHost emulator;
    const QString family = kind == Kind::SmackBio ? u"smackbio"_s : u"zk"_s;
    QString error;
    if (!emulator.start({{u"a"_s, family, QHostAddress::LocalHost, 0},
                         {u"b"_s, family, QHostAddress::LocalHost, 0}},
                        QString(), &error)
        || !seed(db, kind, {emulator.port(0), emulator.port(1)})) {
        out << "crash: set-up failed: " << error << db.errorText() << Qt::endl;
        return false;
    }
    // The victim sets its engine up as a test program does, with a lock folder of its own, so
    // the two never hold the file at once.
    db.db().close();
    const QStringList victimArguments{u"--victim"_s, db.settingsFile(), u"--kind"_s,
                                      QString::number(int(kind))};
    int presented = 0;
    const auto presentOne = [&] {
        const Presented p = presentedAt(presented++);
        PresentRequest r;
        r.user = QString::number(p.user);
        r.setTime(p.at);
        emulator.present(p.slot - 1, r);
    };
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(self, victimArguments);
        if (!child.waitForStarted(10000))
            return false;
        // One kill in ten falls in the start itself, where the journal's leftovers are
        // recorded; the others while it polls.
        if (random.bounded(10) > 0) {
            while (!child.canReadLine() && child.state() == QProcess::Running)
                child.waitForReadyRead(100);
        }
        const int waitMs = int(random.bounded(400));
        for (int ms = 0; ms < waitMs; ms += 20) {
            if (random.bounded(2))
                presentOne();
            QThread::msleep(20);
        }
        child.kill();
        child.waitForFinished(10000);
    }
    // Started once more and left to finish: whatever the terminals still hold is recorded.
    QProcess last;
    last.start(self, victimArguments + QStringList{u"--ticks"_s, u"60"_s});
    if (!last.waitForFinished(600000) || last.exitCode() != 0) {
        out << "crash: the last run failed: " << last.readAllStandardError() << Qt::endl;
        return false;
    }

    if (!db.db().open())
        return false;
    QHash<QString, int> recorded;
    int rows = 0;
    QSqlQuery q(db.db());
    if (!q.exec(u"SELECT TUR1, PARMAKIZINO, TARIH, GELISSAAT FROM ISLEM"_s))
        return false;
    while (q.next()) {
        const int slot = q.value(0).toString().section(u' ', 1).toInt();
        const QDateTime at(q.value(2).toDate(), q.value(3).toTime());
        recorded[Presented{slot, q.value(1).toInt(), at}.key()] += 1;
        ++rows;
    }
    int lost = 0, doubled = 0;
    for (int i = 0; i < presented; ++i) {
        const int n = recorded.take(presentedAt(i).key());
        lost += n == 0 ? 1 : 0;
        doubled += qMax(0, n - 1);
    }
    for (const int n : std::as_const(recorded))
        doubled += n; // rows no presented identification accounts for
    total.kills += kills;
    total.presented += presented;
    total.recorded += rows;
    total.lost += lost;
    total.doubled += doubled;
    err << "  " << kindName(kind) << ": kills " << kills << ", presented " << presented
        << ", recorded " << rows << ", lost " << lost << ", doubled " << doubled << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    const QCommandLineOption killsOption(u"kills"_s, u"kills in all"_s, u"N"_s, u"210"_s);
    const QCommandLineOption seedOption(u"seed"_s, u"random seed"_s, u"S"_s, u"1"_s);
    const QCommandLineOption victimOption(u"victim"_s, u"(internal) poll SETTINGS"_s, u"file"_s);
    const QCommandLineOption kindOption(u"kind"_s, u"(internal)"_s, u"k"_s, u"0"_s);
    const QCommandLineOption ticksOption(u"ticks"_s, u"(internal)"_s, u"n"_s, u"0"_s);
    parser.addOptions({killsOption, seedOption, victimOption, kindOption, ticksOption});
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(victimOption))
        return victim(parser.value(victimOption), Kind(parser.value(kindOption).toInt()),
                      parser.value(ticksOption).toInt());

    QRandomGenerator random(parser.value(seedOption).toUInt());
    const int kills = qMax(3, parser.value(killsOption).toInt());
    Count total;
    for (Kind kind : {Kind::Zk, Kind::SmackBio, Kind::CardReader}) {
        if (!runKind(kind, (kills + 2) / 3, random, QCoreApplication::applicationFilePath(), total,
                     out))
            return 2;
    }
    out << "crash: kills " << total.kills << ", presented " << total.presented << ", recorded "
        << total.recorded << ", lost " << total.lost << ", doubled " << total.doubled << Qt::endl;
    return total.lost == 0 && total.doubled == 0 ? 0 : 1;
}
