// Connect-all with terminals that never answer: eight registry rows whose terminal accepts the
// connection and then stays silent must cost about one connect timeout together, not one each.
//
//   bench_connectall [--terminals N] [--timeout MS] [--address A]
//
// Without --address the terminals are a local port that is listened on and never served.

#include "BenchDatabase.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Measures how long connecting to a whole registry takes when no terminal replies. It writes the
// registry rows to a new database, loads them back through `TerminalRegistry`, and times the one
// `connectAll` call on a `TerminalSet` of network terminals. The listening socket has to stay open
// until that call returns, which is why it lives as long as `main`. The elapsed time is printed
// but not judged: a slow result still exits with 0, and only an error does not.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    const QCommandLineOption countOption(u"terminals"_s, u"registry rows"_s, u"N"_s, u"8"_s);
    const QCommandLineOption timeoutOption(u"timeout"_s, u"connect timeout"_s, u"MS"_s, u"1000"_s);
    const QCommandLineOption addressOption(u"address"_s, u"address that never answers"_s, u"A"_s);
    parser.addOptions({countOption, timeoutOption, addressOption});
    parser.addHelpOption();
    parser.process(app);
    const int count = parser.value(countOption).toInt();
    const int timeoutMs = parser.value(timeoutOption).toInt();

    QTcpServer silent; // the kernel completes the connection; nobody ever replies
    QString address = parser.value(addressOption);
    // Used only together with `--address`; the local listener replaces it with the port the system
    // gave it.
    QString port = u"4370"_s;
    if (address.isEmpty()) {
        if (!silent.listen(QHostAddress::LocalHost)) {
            out << silent.errorString() << Qt::endl;
            return 1;
        }
        address = u"127.0.0.1"_s;
        port = QString::number(silent.serverPort());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(u"DERNAMO.GDB"_s);
    QSqlDatabase db = createBenchDatabase(path, out);
    if (!db.isOpen())
        return 1;
    for (int k = 1; k <= count; ++k) {
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO BAGLANTI (SIRA, PASSWORD, IPADRES, IPPORT, PORTNO) VALUES"
                  " (?, ?, ?, ?, 'Parmak İzi Okuyucu')"_s);
        q.addBindValue(k);
        // Odd rows get one family and even rows the other, so the default eight rows make four of
        // each and both protocols are covered.
        q.addBindValue(k % 2 ? u"ZKSOFTWARE"_s : u"SMACKBIO"_s);
        q.addBindValue(address);
        q.addBindValue(port);
        if (!q.exec()) {
            out << q.lastError().text() << Qt::endl;
            return 1;
        }
    }
    const TerminalTimeouts timeouts{timeoutMs, timeoutMs};
    // The factories hold `timeouts` by reference, so it must outlive `terminals`; being declared
    // first, it is destroyed after it.
    TerminalSet terminals([&](int) { return std::make_unique<NetworkZkTerminal>(timeouts); },
                          [&](int) { return std::make_unique<NetworkSmackBioTerminal>(timeouts); });
    QList<RegistryRow> rows;
    QString error;
    // Loading stays outside the timed part, so the figure covers `connectAll` alone.
    if (!TerminalRegistry::load(db, &rows, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto result = TerminalRegistry::connectAll(db, rows, terminals, timeoutMs,
                                                     TerminalFamily::None);
    const qint64 elapsed = timer.elapsed();
    // With the defaults the sequential figure is 8 * 1000 = 8000 ms, against which an elapsed time
    // near 1000 ms shows that the waits overlapped.
    out << "Connect-all, " << count << " silent terminals, timeout " << timeoutMs
        << " ms: " << elapsed << " ms (one after another would take " << count * timeoutMs
        << " ms); marked " << result.markedSlots.size() << Qt::endl;
    return result.error.isEmpty() ? 0 : 1;
}
