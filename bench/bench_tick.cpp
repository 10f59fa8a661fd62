// The live passage path on the real cycle: one identification presented at an emulated ZKTeco
// terminal, then one polling tick (read, journal, clear, decision, row, feedback), against a bare
// single-row insert and commit prepared once on the same file.
//
//   bench_tick [--passages N] [--rows N]
//
// Prints table rows "| what | measured | goal |" for scripts/bench.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "Clock.h"
#include "DataModule.h"
#include "Emulator.h"
#include "NetworkZkTerminal.h"
#include "PassagePoller.h"
#include "PreparedStatements.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        out << q.lastQuery() << "\n  " << q.lastError().text() << Qt::endl;
        return false;
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

void row(const QString &what, const QString &measured, const QString &goal)
{
    out << "| " << what << " | " << measured << " | " << goal << " |" << Qt::endl;
}

QString ms(double value)
{
    return QString::number(value, 'f', 2) + u" ms"_s;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption passagesOption(u"passages"_s, u"identifications"_s, u"N"_s, u"300"_s);
    const QCommandLineOption rowsOption(u"rows"_s, u"passages already recorded"_s, u"N"_s,
                                        u"200000"_s);
    parser.addOptions({passagesOption, rowsOption});
    parser.addHelpOption();
    parser.process(app);
    const int passages = std::max(1, parser.value(passagesOption).toInt());
    const int rows = std::max(0, parser.value(rowsOption).toInt());

    // The terminal, in a thread of its own; the moment it takes each feedback call is noted
    // there, on a clock shared with this thread.
    QElapsedTimer clockOfBoth;
    clockOfBoth.start();
    QMutex feedbackLock;
    qint64 lastFeedbackNs = 0;
    QThread emulatorThread;
    auto *emulator = new Emulator;
    QObject::connect(
        emulator, &Emulator::feedbackChanged, emulator,
        [&](int) {
            const QMutexLocker lock(&feedbackLock);
            lastFeedbackNs = clockOfBoth.nsecsElapsed();
        },
        Qt::DirectConnection);
    emulator->moveToThread(&emulatorThread);
    emulatorThread.start();
    const auto onEmulator = [&](auto &&f) {
        QMetaObject::invokeMethod(emulator, f, Qt::BlockingQueuedConnection);
    };
    bool started = false;
    quint16 port = 0;
    onEmulator([&] {
        QString error;
        started = emulator->start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString(),
                                  error);
        port = emulator->port(0);
    });
    if (!started)
        return 1;

    QTemporaryDir dir(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    settings.sync();
    {
        QSqlDatabase db = createBenchDatabase(settings.databasePath(), out);
        if (!db.isOpen()
            || !exec(db, u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Velindo')"_s)
            || !exec(db, u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, TUTAR, TUTAR1, TUTAR2, TUTAR3)"
                         " VALUES (1, 'Sabah', 1, 2, 3, 4)"_s)
            || !exec(db, u"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 2000) DO"
                         " BEGIN INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, TETIK) VALUES"
                         " (:i, :i, 'Ad', 'Soyad', 'False'); INSERT INTO HAKEDIS (KARTID, BASTAR,"
                         " BITTAR, OGUNADI, MIKTAR, BASSAAT, BITSAAT) VALUES (:i, '2020-01-01',"
                         " '2040-12-31', 'Sabah', 100000, '00:00:00', '23:59:59'); i = i + 1;"
                         " END END"_s)
            || !exec(db, u"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN"
                         " INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, OGUNADI,"
                         " GIDISTARIHI, GELISSAAT) VALUES (:i, DATEADD(-MOD(:i, 400) DAY TO"
                         " CURRENT_DATE), IIF(MOD(:i, 2) = 0, 'Giriş', 'Çıkış'), MOD(:i, 2000) + 1,"
                         " 'Sabah', CURRENT_DATE, '09:00:00'); i = i + 1; END END"_s.arg(rows))
            || !exec(db,
                     u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO,"
                     " PASSWORD, DURUMU) VALUES (1, 'Turnike 1', '127.0.0.1', ?,"
                     " 'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş / Çıkış')"_s,
                     {QString::number(port)}))
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    DataModule dm(settings);
    QString error;
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    dm.session().activeInstitutionCode = u"1"_s;
    TerminalTimeouts timeouts;
    TerminalSet terminals([timeouts](int) { return std::make_unique<NetworkZkTerminal>(timeouts); },
                          nullptr);
    QList<RegistryRow> registry;
    if (!TerminalRegistry::load(dm.database(), &registry, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    dm.session().terminalFamily = TerminalRegistry::connectAll(dm.database(), registry, terminals,
                                                               1000, TerminalFamily::None)
                                      .terminalFamily;
    Clock clock;
    PassagePoller poller(dm, terminals, clock);
    poller.setRegistry(registry);
    PreparedStatements bareStatements([&dm] { return dm.database(); });

    std::vector<double> bare, tick, toFeedback;
    int failures = 0;
    int bareNumber = 2000000000;
    const QDateTime base = clock.now();
    // Blocks of each kind in turn, so that both see the same state of the disk.
    constexpr int block = 50;
    for (int done = 0; done < passages; done += block) {
        const int n = std::min(block, passages - done);
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            t.start();
            UnitOfWork uow(bareStatements);
            if (!uow.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, ACIKLAMA,"
                          " GIDISTARIHI, GELISSAAT) VALUES (?, CURRENT_DATE, 'Giriş', '0', 'x',"
                          " CURRENT_DATE, ?)"_s,
                          {bareNumber--, QTime(9, 0)})
                || !uow.commit())
                ++failures;
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        for (int i = 0; i < n; ++i) {
            PresentRequest request;
            request.user = QString::number(1 + (done + i) * 7 % 2000);
            request.inOut = (done + i) % 3 == 2 ? 1 : 0;
            request.setTime(base.addSecs(-(passages - done - i)));
            bool presented = false;
            onEmulator([&] {
                QString problem;
                presented = emulator->present(0, request, problem);
            });
            const qint64 before = clockOfBoth.nsecsElapsed();
            if (!presented || !poller.tick())
                ++failures;
            const qint64 after = clockOfBoth.nsecsElapsed();
            qint64 feedback = 0;
            {
                const QMutexLocker lock(&feedbackLock);
                feedback = lastFeedbackNs;
            }
            tick.push_back(double(after - before) / 1e6);
            if (feedback > before)
                toFeedback.push_back(double(feedback - before) / 1e6);
            else
                ++failures;
        }
    }
    onEmulator([&] { delete emulator; });
    emulatorThread.quit();
    emulatorThread.wait();

    const double ratio = mean(bare) / mean(tick);
    row(u"Tick per passage (%1 passages, %2 rows): bare insert+commit %3 / tick %4"_s.arg(passages)
            .arg(rows)
            .arg(ms(mean(bare)), ms(mean(tick))),
        QString::number(ratio, 'f', 2), u"≥ 0.5"_s);
    row(u"Record to feedback at the emulator, p99 (median %1)"_s.arg(
            ms(percentile(toFeedback, 0.5))),
        ms(percentile(toFeedback, 0.99)), u"≤ 20 ms"_s);
    // The window's own figures, with the tick on the passage worker, are bench_window's.
    row(u"Longest poller tick (on the passage worker's thread, not the window's)"_s,
        ms(percentile(tick, 1.0)), u"—"_s);
    if (failures)
        out << "failures: " << failures << Qt::endl;
    return failures ? 1 : 0;
}
