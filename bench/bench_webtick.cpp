// What the web view costs the passage work: the real polling tick (an identification presented
// at an emulated terminal, read, judged, recorded, fed back) in blocks with and without 20 pages
// of "İçeridekiler" open, each asking for its list every second as the page's script does, in one
// run on one database (Classic mode, as the program runs).
//
//   bench_webtick [--passages N] [--rows N] [--pages N]
//
// Prints table rows "| what | measured | goal |" for scripts/bench.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchPoller.h"
#include "Clock.h"
#include "Emulator.h"
#include "FirebirdEnvironment.h"
#include "LivePathBench.h"
#include "PassagePoller.h"
#include "PasswordHash.h"
#include "WebService.h"

#include <QAtomicInt>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <vector>

using namespace Qt::StringLiterals;
using namespace LivePathBench;

namespace {

// Open pages on a thread of their own: each asks once a second, staggered, while `on` is set.
class OpenPages : public QObject
{
public:
    // The first starts are spread over one second: with 20 pages, page 0 starts at once, page 1
    // after 50 ms and page 19 after 950 ms, and each then keeps its own one-second beat. The
    // timers belong to the thread that runs this constructor, so that thread needs an event loop.
    // The flag is held by reference and must outlive the object.
    OpenPages(int pages, quint16 port, QByteArray session, QAtomicInt &on)
        : m_port(port)
        , m_session(std::move(session))
        , m_on(on)
    {
        for (int i = 0; i < pages; ++i) {
            auto *timer = new QTimer(this);
            timer->setInterval(1000);
            connect(timer, &QTimer::timeout, this, &OpenPages::ask);
            QTimer::singleShot(1000 * i / pages, timer, qOverload<>(&QTimer::start));
        }
    }
    // Read from the measuring thread while the page thread counts, hence the atomic. Relaxed order
    // is enough, as no other data depends on the number.
    int answered() const { return m_answered.loadRelaxed(); }

private:
    void ask()
    {
        // The timers keep running while the flag is off and only the request is skipped, so the
        // pages stay staggered from block to block.
        if (!m_on.loadRelaxed())
            return;
        auto *socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, socket, [this, socket] {
            socket->write("GET /iceridekiler.json HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: "
                          "velindo_oturum="
                          + m_session + "\r\nConnection: close\r\n\r\n");
        });
        // One answer can arrive in several pieces. Only the piece that begins with the status line
        // is counted, so a long list does not count more than once.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->readAll().startsWith("HTTP/1.1 200"))
                m_answered.fetchAndAddRelaxed(1);
        });
        // The request asks for the connection to be closed, so the disconnect ends each socket's
        // life. Any still open go with their parent.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    QByteArray m_session;
    QAtomicInt &m_on;
    QAtomicInt m_answered = 0;
};

// Blocks until the answer is in and returns the 32 characters after the cookie's name, whose
// length with the equals sign is 15. Empty when the answer sets no such cookie, which main takes
// as a failed sign-in.
QByteArray signIn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
    const QByteArray body = "kullanici=bench&parola=bench";
    socket.write("POST /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                 "application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray data;
    // The wait turns false once the server closes the connection or after 10 s of silence. The
    // second condition still collects bytes that came in with the close.
    while (socket.waitForReadyRead(10'000) || socket.bytesAvailable())
        data += socket.readAll();
    const qsizetype at = data.indexOf("velindo_oturum=");
    return at < 0 ? QByteArray() : data.mid(at + 15, 32);
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen when the application object is made, so this has to come
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pagesOption(u"pages"_s, u"open pages"_s, u"N"_s, u"20"_s);
    parser.addOption(pagesOption);
    const auto [passages, rows] = sizesFrom(app, parser);
    const int pages = std::max(1, parser.value(pagesOption).toInt());

    FeedbackTerminal terminal;
    if (!terminal.start())
        return 1;
    QTemporaryDir dir(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    // Written out now because the web service is given the file's name, not this object.
    settings.sync();
    QString error;
    if (!FirebirdEnvironment::prepare(settings.databasePath(), &error)) {
        out() << error << Qt::endl;
        return 1;
    }
    {
        QSqlDatabase db = createBenchDatabase(settings.databasePath(), out());
        // The steps run in order and the first failure ends the bench. The added user is the one
        // signIn posts, with the password stored as a hash.
        if (!db.isOpen() || !seed(db, rows) || !addTerminal(db, 1, terminal.port(), u"ZKSOFTWARE"_s)
            || !exec(db,
                     u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES (1, "
                     "'bench', ?, 1)"_s,
                     {PasswordHash::hash(u"bench"_s)}))
            return 1;
        db.close();
    }
    // Removed only after the block above has dropped its handle, since Qt warns about a connection
    // that is still in use.
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    BenchPoller live(settings);
    if (!live.start(&error)) {
        out() << error << Qt::endl;
        return 1;
    }
    const Clock &clock = live.clock;
    PassagePoller &poller = *live.poller;

    // Listening on port 0 makes the system pick a free port. The probe is closed before the web
    // service starts, so that the service can bind the same number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    WebService web;
    WebService::Options options;
    options.settingsFile = settings.fileName();
    options.path = settings.databasePath();
    if (!web.start(options, u"127.0.0.1:%1"_s.arg(port), {}, {}, &error, nullptr)) {
        out() << error << Qt::endl;
        return 1;
    }
    QAtomicInt on = 0;
    // The pages and their timers are made on their own thread: this one runs no event loop.
    QThread pageThread;
    OpenPages *open = nullptr;
    const QByteArray session = signIn(port);
    if (session.isEmpty()) {
        out() << "the bench user could not sign in" << Qt::endl;
        return 1;
    }
    // With no context object the lambda runs in the thread that emits the signal, which is the new
    // one. The connection must be made before the start, or the signal could be missed.
    QObject::connect(&pageThread, &QThread::started,
                     [&] { open = new OpenPages(pages, port, session, on); });
    pageThread.start();
    while (!QAtomicPointer<OpenPages>(open).loadAcquire())
        QThread::msleep(10);

    std::vector<double> with, without;
    int failures = 0;
    const QDateTime base = clock.now();
    constexpr int block = 25;
    // Blocks alternate, passages 0 to 24 without pages, 25 to 49 with them and so on, so that a
    // growing log or a warming cache weighs on both kinds alike.
    for (int done = 0; done < passages; done += block) {
        const bool pagesOpen = (done / block) % 2 == 1;
        on.storeRelaxed(pagesOpen);
        QThread::msleep(1200); // every page has asked at least once
        for (int i = 0; i < std::min(block, passages - done); ++i) {
            PresentRequest request;
            // Steps of 7 through 2000 users give 1, 8, 15 and so on. As 7 and 2000 share no
            // factor, no user repeats within 2000 passages.
            request.user = QString::number(1 + (done + i) * 7 % 2000);
            request.inOut = (done + i) % 3 == 2 ? 1 : 0;
            // Times rise by one second per passage and stay in the past: with 100 passages the
            // first lies 100 s before the base and the last 1 s before it.
            request.setTime(base.addSecs(-(passages - done - i)));
            const bool presented = terminal.present(request);
            const qint64 before = terminal.nowNs();
            if (!presented || !poller.tick())
                ++failures;
            (pagesOpen ? with : without).push_back(double(terminal.nowNs() - before) / 1e6);
            // Ticks come every 1.5 s in the program; closer here, so the pages still ask
            // several times in each block.
            QThread::msleep(40);
        }
    }
    on.storeRelaxed(0);
    const int answered = open->answered();
    // Timers and sockets must be deleted on the thread they live in, so the page thread does it
    // while this one waits. It has to happen before quit, as the queued call needs that thread's
    // event loop.
    QMetaObject::invokeMethod(
        open, [open] { delete open; }, Qt::BlockingQueuedConnection);
    pageThread.quit();
    pageThread.wait();
    // The last argument fills %8, though it stands early in the text, because arg replaces the
    // lowest number left. The measured value is the ratio of the medians: 1.05 means ticks took 5
    // % longer with the pages open.
    row(u"Tick with %1 open pages (%8 lists served) / without (%2 passages, %3 rows): median %4 / "
        "%5, p95 %6 / %7"_s.arg(pages)
            .arg(passages)
            .arg(rows)
            .arg(ms(percentile(with, 0.5)), ms(percentile(without, 0.5)),
                 ms(percentile(with, 0.95)), ms(percentile(without, 0.95)))
            .arg(answered),
        QString::number(percentile(with, 0.5) / percentile(without, 0.5), 'f', 2), u"≈ 1"_s);
    if (failures)
        out() << "failures: " << failures << Qt::endl;
    return failures ? 1 : 0;
}
