// The bulk SMS over a large register: the recipient list rebuilt from N persons, then a run of
// M requests to a gateway on loopback that answers at once, with the longest time the event loop
// went without a turn during the run (what the window would feel as a freeze).
//
//   bench_bulksms [--persons N] [--recipients M]
//
// The database is made in a temporary folder under /tmp.

#include "BenchDatabase.h"
#include "BulkSmsRun.h"
#include "SmsGateway.h"
#include "SmsRecipients.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

// Everything goes into one unit of work with a single commit at the end, so a register of
// thousands of persons does not pay for a commit per row. The first failed statement ends the loop
// through `ok`, and the commit is then not tried.
bool fill(QSqlDatabase &db, int persons, int recipients)
{
    UnitOfWork uow(db);
    bool ok = uow.exec(u"INSERT INTO SMSCONNECT (SIRA, KULLANICI, SIFRE, CLIENT) VALUES"
                       " (1, 'abc', 'gizli', '12')"_s);
    QSqlQuery insert = uow.prepare(u"INSERT INTO KART (SIRA, UYENO, ADI, SOYADI, CEPTEL) VALUES"
                                   " (?, ?, 'Ayşe', 'Yılmaz', ?)"_s);
    for (int i = 1; ok && i <= persons; ++i) {
        insert.bindValue(0, double(i));
        insert.bindValue(1, QString::number(i));
        // Persons 1 to `recipients` get a number and the rest NULL: with 5000 and 500, person 500
        // gets "0532 500" and person 501 none. When `recipients` exceeds `persons`, everyone gets
        // one.
        insert.bindValue(2, i <= recipients ? QVariant(u"0532 %1"_s.arg(i)) : QVariant());
        ok = uow.exec(insert);
    }
    if (!ok || !uow.commit()) {
        out << "fill failed: " << uow.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// Answers every request at once with a short text, one connection per request.
class AnsweringServer : public QTcpServer
{
public:
    AnsweringServer()
    {
        // No port is given, so the system picks a free one; main() reads it back with serverPort()
        // for the gateway's address.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // A request may arrive in several pieces, so the bytes are gathered per socket
                    // until the whole of it is there.
                    QByteArray &seen = m_seen[socket];
                    seen += socket->readAll();
                    const qsizetype end = seen.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // The length is the text between the 16 characters of "Content-Length: " and
                    // the next carriage return: with the header at 50 and the return at 69, 69 -
                    // 50 - 16 = 3 digits are read.
                    const qsizetype at = seen.indexOf("Content-Length: ");
                    const qsizetype length
                        = seen.mid(at + 16, seen.indexOf('\r', at) - at - 16).toLongLong();
                    // The whole request is the headers up to `end`, the 4 bytes of the blank line
                    // and the body; answering sooner would close the connection on a sender still
                    // writing.
                    if (seen.size() < end + 4 + length)
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
                    socket->disconnectFromHost();
                    // Must come last, since `seen` refers into this entry. Without it a later
                    // socket at the same address would start with old bytes.
                    m_seen.remove(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    // Static, so that the readyRead handler reaches it while capturing only its socket.
    static inline QHash<QTcpSocket *, QByteArray> m_seen;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({u"persons"_s, u"Persons in the register"_s, u"N"_s, u"5000"_s});
    parser.addOption({u"recipients"_s, u"Persons with a mobile number"_s, u"M"_s, u"500"_s});
    parser.process(app);
    const int persons = parser.value(u"persons"_s).toInt();
    const int recipients = parser.value(u"recipients"_s).toInt();

    QTemporaryDir dir(QDir::tempPath() + u"/bench_bulksms-XXXXXX"_s);
    QSqlDatabase db = createBenchDatabase(dir.filePath(u"bench.fdb"_s), out);
    if (!db.isOpen() || !fill(db, persons, recipients))
        return 1;

    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!SmsRecipients::rebuild(db, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    out << "rebuild of the list from " << persons << " persons: " << timer.elapsed() << " ms"
        << Qt::endl;

    // The server lives on this thread, so its answers need the same event loop as the run, and the
    // time its handlers take counts in the measured gaps.
    AnsweringServer server;
    SmsGateway gateway(SmsGateway::endpointFor(u"127.0.0.1:%1"_s.arg(server.serverPort())), 10000);
    BulkSmsRun run(gateway);
    QEventLoop loop;
    // This relies on finished() coming once loop.exec() runs: a quit() before that is forgotten
    // and the loop would not end.
    QObject::connect(&run, &BulkSmsRun::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    QTimer turns;
    // With interval 0 the timer fires on each turn of the loop, so the time between two timeouts
    // is how long a turn took.
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTurn.restart()); });
    timer.restart();
    const Progress progress;
    if (!run.start(db, u"Toplantı yarın saat 10:00'da"_s, progress, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    // Started before the timer whose handler restarts it, and after run.start(), whose own time
    // therefore counts in the total but not as a gap.
    sinceTurn.start();
    turns.start();
    loop.exec();
    out << "run of " << run.done() << " requests (" << run.failed()
        << " failed): " << timer.elapsed()
        << " ms; longest time without an event-loop turn: " << longestGap << " ms" << Qt::endl;
    return run.failed() == 0 ? 0 : 1;
}
