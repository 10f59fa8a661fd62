// The hostile terminal: a table of terminals that send what no real terminal should (bad dates,
// records that are no objects, user numbers that are nobody's, oversized and endless pages,
// trickles, floods, notices without pause or too long). For each, the good records beside the
// bad must be recorded exactly once within a bounded number of ticks, and no tick may outlast
// its bound.
//
//   proof_hostile
//
// Prints one line: the cases, how many held, the worst tick and the worst memory growth.

#include "FixedClock.h"
#include "ProofRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

using namespace ProofRig;

namespace {

struct Case
{
    const char *name;
    Kind kind;
    int goodRecords; // presented as user 25 at 09:00, after the hostile ones
    std::function<void(EmulatorHost &)> hostile;
    EmulatorFaults faults;
    int ticks = 3;      // the good records are recorded within these ticks
    int faultTicks = 0; // the faults are mended after these ticks; 0: never
};

void presentRaw(EmulatorHost &emulator, const QByteArray &json, int count = 1)
{
    PresentRequest r;
    r.raw = QJsonDocument::fromJson("[" + json + "]").array().first();
    emulator.present(0, r, count);
}

void presentUser(EmulatorHost &emulator, const QString &user, int year, int count = 1)
{
    PresentRequest r;
    r.user = user;
    r.setTime(QDateTime(QDate(2024, 3, 7), QTime(8, 0)));
    r.year = year;
    emulator.present(0, r, count);
}

QList<Case> cases()
{
    const QByteArray zkRest = R"("terminal":1,"enrolTerminal":1,"verify":1,"inout":0,"work":0,)"
                              R"("month":3,"day":7,"hour":9,"minute":1,"second":0)";
    EmulatorFaults none;
    EmulatorFaults oversized;
    oversized.padBytes = 256 * 1024;
    oversized.pageRows = 3; // a page still fits in a frame
    EmulatorFaults endlessPages;
    endlessPages.emptyPages = true;
    endlessPages.pageRows = 1;
    EmulatorFaults endlessLog;
    endlessLog.endlessLog = true;
    EmulatorFaults wrongIds;
    wrongIds.wrongIds = true;
    EmulatorFaults noticeFlood;
    noticeFlood.noticeFlood = 10'000;
    EmulatorFaults longNotices; // 64 KiB each, 200 a second
    longNotices.noticeFlood = 200;
    longNotices.noticePadBytes = 64 * 1024;
    EmulatorFaults trickle;
    trickle.pageRows = 1;
    trickle.delayMs = 600; // every answer late, page after page
    return {
        {"bad dates", Kind::Zk, 5,
         [](EmulatorHost &e) {
             for (int year : {10000, -5, 2147483647, 0})
                 presentUser(e, u"25"_s, year);
         },
         none},
        {"bad dates, SmackBio", Kind::SmackBio, 5,
         [](EmulatorHost &e) {
             for (int year : {10000, -5, 2147483647})
                 presentUser(e, u"25"_s, year);
         },
         none},
        {"records that are no objects", Kind::Zk, 5,
         [](EmulatorHost &e) {
             for (const char *raw : {"42", "\"25\"", "[25,2024]", "null", "{}"})
                 presentRaw(e, raw);
         },
         none},
        {"records that are no objects, SmackBio", Kind::SmackBio, 5,
         [](EmulatorHost &e) {
             for (const char *raw : {"42", "\"25\"", "[25,2024]", "null", "{}"})
                 presentRaw(e, raw);
         },
         none},
        {"fields of the wrong kind", Kind::CardReader, 5,
         [zkRest](EmulatorHost &e) {
             presentRaw(e, R"({"user":"25","year":4294967296,)" + zkRest + "}");
             presentRaw(e, R"({"user":"25","year":"2024",)" + zkRest + "}");
             presentRaw(e, R"({"user":25.5,"year":2024,)" + zkRest + "}");
         },
         none},
        {"wrong user numbers", Kind::Zk, 5,
         [](EmulatorHost &e) {
             for (const QString &user :
                  {u"25A"_s, u"4294967321"_s, u"-5"_s, u"777"_s, QString(300, u'9'), u" 0025 "_s})
                 presentUser(e, user, 2024);
         },
         none, 3},
        {"oversized pages", Kind::Zk, 5,
         [](EmulatorHost &e) { presentUser(e, u"26"_s, 2024, 300); }, oversized, 40},
        {"endless pages", Kind::Zk, 5, [](EmulatorHost &) {}, endlessPages, 8},
        {"endless log, SmackBio", Kind::SmackBio, 5, [](EmulatorHost &) {}, endlessLog, 3},
        {"trickle", Kind::Zk, 5, [](EmulatorHost &) {}, trickle, 6},
        // Nothing can be read while every answer names another request; then the terminal is
        // connected again and read.
        {"replies with wrong ids", Kind::Zk, 5, [](EmulatorHost &) {}, wrongIds, 5, 2},
        {"replies with wrong ids, SmackBio", Kind::SmackBio, 5, [](EmulatorHost &) {}, wrongIds, 5,
         2},
        {"flood", Kind::Zk, 5, [](EmulatorHost &e) { presentUser(e, u"26"_s, 2024, 2000); }, none,
         20},
        // Notices that come without pause, or far longer than allowed, between and during the
        // requests of the ticks.
        {"notice flood", Kind::Zk, 5, [](EmulatorHost &) {}, noticeFlood, 3},
        {"notice flood, SmackBio", Kind::SmackBio, 5, [](EmulatorHost &) {}, noticeFlood, 3},
        {"long notices", Kind::Zk, 5, [](EmulatorHost &) {}, longNotices, 3},
    };
}

struct Result
{
    bool held = false;
    qint64 worstTickMs = 0;
    qint64 growthKiB = 0;
    QString problem;
};

Result run(const Case &c)
{
    Result result;
    TestDatabase db;
    EmulatorHost emulator;
    const QString family = c.kind == Kind::SmackBio ? u"smackbio"_s : u"zk"_s;
    if (!emulator.start({{u"a"_s, family, QHostAddress::LocalHost, 0}}, QString())
        || !seed(db, c.kind, {emulator.port(0)})) {
        result.problem = u"set-up failed"_s;
        return result;
    }
    c.hostile(emulator);
    PresentRequest good;
    good.user = u"25"_s;
    for (int i = 0; i < c.goodRecords; ++i) {
        good.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, i)));
        emulator.present(0, good);
    }
    // The program's clock moves a tick's interval a tick, whatever the tick took.
    FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    Polling polling;
    QString error;
    if (!polling.start(db.settings(), c.kind, clock, TerminalTimeouts(), &error)) {
        result.problem = error;
        return result;
    }
    emulator.setFaults(0, c.faults);
    const qint64 before = rssKiB();
    const TerminalTimeouts bounds;
    // A tick reads at most for the read time and one request, lets the terminal go (one
    // request) and gives feedback while the records are fresh: for the feedback window and one
    // more decision of three requests.
    const qint64 tickBoundMs = bounds.logReadMs + 5 * bounds.requestMs
                               + PassagePoller::kFeedbackWindowSecs * 1000 + 1000;
    int goodRecorded = 0;
    for (int i = 0; i < c.ticks && goodRecorded < c.goodRecords; ++i) {
        clock.set(clock.now().addMSecs(PassagePoller::kIntervalMs));
        QElapsedTimer timer;
        timer.start();
        polling.tick();
        result.worstTickMs = qMax(result.worstTickMs, timer.elapsed());
        if (i + 1 == c.faultTicks)
            emulator.setFaults(0, {});
        polling.reconnector->waitForAttempts();
        result.growthKiB = qMax(result.growthKiB, rssKiB() - before);
        goodRecorded = db.scalar(u"SELECT COUNT(*) FROM ISLEM WHERE PARMAKIZINO = '25'"
                                 " AND TARIH = '2024-03-07' AND GELISSAAT >= '09:00'"_s)
                           .toInt();
    }
    // One more tick: nothing is recorded twice.
    polling.tick();
    goodRecorded = db.scalar(u"SELECT COUNT(*) FROM ISLEM WHERE PARMAKIZINO = '25'"
                             " AND TARIH = '2024-03-07' AND GELISSAAT >= '09:00'"_s)
                       .toInt();
    if (goodRecorded != c.goodRecords)
        result.problem = u"%1 of %2 good records recorded"_s.arg(goodRecorded).arg(c.goodRecords);
    else if (result.worstTickMs > tickBoundMs)
        result.problem = u"a tick took %1 ms"_s.arg(result.worstTickMs);
    result.held = result.problem.isEmpty();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QList<Case> table = cases();
    int held = 0;
    qint64 worstMs = 0, worstKiB = 0;
    QString worstTimeCase, worstMemoryCase;
    for (const Case &c : table) {
        const Result r = run(c);
        err << "  " << c.name << ": " << (r.held ? "held" : "FAILED ") << r.problem
            << ", worst tick " << r.worstTickMs << " ms, memory +" << r.growthKiB / 1024 << " MiB"
            << Qt::endl;
        held += r.held ? 1 : 0;
        if (r.worstTickMs >= worstMs) {
            worstMs = r.worstTickMs;
            worstTimeCase = QString::fromUtf8(c.name);
        }
        if (r.growthKiB >= worstKiB) {
            worstKiB = r.growthKiB;
            worstMemoryCase = QString::fromUtf8(c.name);
        }
    }
    out << "hostile: " << held << " of " << table.size() << " cases held, worst tick " << worstMs
        << " ms (" << worstTimeCase << "), worst memory +" << worstKiB / 1024 << " MiB ("
        << worstMemoryCase << ")" << Qt::endl;
    return held == table.size() ? 0 : 1;
}
