// The web view on a big log: 5,000,000 passages over a thousand days, the last day's persons
// inside served as a page, and how soon a passage shows on a page left open (the page's script
// asks for the list every second; here a client asks the same way).
//
//   bench_webview [--rows N] [--days N] [--persons N] [--runs N] [--passages N] [--keep DIR]
//
// The database is made in a temporary folder under /tmp, or kept in DIR and reused.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "DataModule.h"
#include "InsideNowLog.h"
#include "PasswordHash.h"
#include "WebService.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);
const QDate firstDay(2023, 1, 1);

// Reads one whole answer (to its Content-Length) from `socket`.
QByteArray answer(QTcpSocket &socket)
{
    // Ends when the body is complete, when the server closes, or after 10 s without data. In the
    // last two cases the caller gets whatever had arrived, possibly nothing.
    QByteArray data;
    qsizetype end = -1;
    qint64 length = -1;
    while (socket.waitForReadyRead(10'000) || socket.bytesAvailable()) {
        data += socket.readAll();
        // Runs once, when the blank line after the headers first shows up. The search uses a
        // lower-case copy because header names may come in any case; positions in it match the
        // original.
        if (end < 0 && (end = data.indexOf("\r\n\r\n")) >= 0) {
            const qsizetype at = data.toLower().indexOf("content-length:");
            // The value runs from the 15 characters of the header's name to the end of its line.
            // Without the header the length counts as 0, so reading stops with what is there.
            length
                = at < 0
                      ? 0
                      : data.mid(at + 15, data.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        }
        // The body starts 4 bytes after the blank line's position: with that at 120 and a length
        // of 500, the answer is whole at 624 bytes.
        if (end >= 0 && data.size() - end - 4 >= length)
            break;
    }
    return data;
}

// One request on a fresh connection, as a browser opening the page; the body, empty on failure.
QByteArray get(quint16 port, const QByteArray &path, const QByteArray &session, int *status)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Leaves the status untouched, so callers test the body for emptiness as well as the status.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: velindo_oturum=" + session
                 + "\r\nConnection: close\r\n\r\n");
    // The three status digits follow the 9 characters of the protocol version and its space. An
    // empty answer gives status 0 and an empty body.
    const QByteArray data = answer(socket);
    *status = data.mid(9, 3).toInt();
    return data.mid(data.indexOf("\r\n\r\n") + 4);
}

// Returns the 32-character session value that get sends back as its cookie, or an empty array when
// the answer sets none.
QByteArray signIn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
    const QByteArray body = "kullanici=bench&parola=bench";
    socket.write("POST /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                 "application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const QByteArray data = answer(socket);
    const qsizetype at = data.indexOf("velindo_oturum=");
    return at < 0 ? QByteArray() : data.mid(at + 15, 32);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(u"rows"_s, u"passages in the log"_s, u"N"_s, u"5000000"_s);
    const QCommandLineOption daysOption(u"days"_s, u"days they cover"_s, u"N"_s, u"1000"_s);
    const QCommandLineOption personsOption(u"persons"_s, u"persons"_s, u"N"_s, u"1500"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"page requests timed"_s, u"N"_s, u"50"_s);
    const QCommandLineOption passagesOption(u"passages"_s, u"passages watched on an open page"_s,
                                            u"N"_s, u"20"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"folder to keep the log in"_s, u"DIR"_s);
    parser.addOptions(
        {rowsOption, daysOption, personsOption, runsOption, passagesOption, keepOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    // Text that is not a number reads as 0 and is lifted to 1 here. The day count is a divisor
    // further down, and at least one passage keeps the list of delays from being empty when its
    // median is taken.
    const int days = std::max(1, parser.value(daysOption).toInt());
    const int persons = std::max(1, parser.value(personsOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int passages = std::max(1, parser.value(passagesOption).toInt());

    QTemporaryDir temporary(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    // The three sizes are part of the name, so a kept folder gives back a log only to a run with
    // the same sizes; other sizes make their own file beside it.
    const QString path = folder + u"/inside-%1-%2-%3.fdb"_s.arg(rows).arg(days).arg(persons);
    if (!QFileInfo::exists(path)) {
        // Made under another name and renamed once filled: a run cut short leaves no half log
        // for the next to take as whole.
        const QString part = path + u".part"_s;
        // A run cut short may have left this file, and the new log must start from nothing.
        QFile::remove(part);
        {
            QSqlDatabase db = createBenchDatabase(part, out);
            QElapsedTimer timer;
            timer.start();
            if (!db.isOpen() || !fillInsideNowLog(db, rows, days, persons, firstDay, out))
                return 1;
            out << u"log of %1 rows made in %2 s"_s.arg(rows).arg(timer.elapsed() / 1000.0)
                << Qt::endl;
            db.close();
        }
        // The handle went with the block above, so the connection can be dropped before the file
        // takes its final name.
        QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
        if (!QFile::rename(part, path))
            return 1;
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    const QString settingsFile = folder + u"/web.ini"_s;
    AppSettings settings(settingsFile);
    settings.setValue(u"DatabasePath"_s, path);
    settings.setValue(u"DataFolder"_s, folder);
    settings.setValue(u"OverstayMinutes"_s, u"30"_s);
    // The web service reads its settings by file name, so they have to be on disk before it
    // starts.
    settings.sync();
    DataModule dm(settings);
    QString error;
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    QSqlQuery query(dm.database());
    // A kept log still holds the user from the run before. Deleting it first lets the insert with
    // its fixed number succeed again.
    if (!query.exec(u"DELETE FROM PERSONEL WHERE KULLANICI = 'bench'"_s)
        || !query.prepare(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) "
                          "VALUES (999, 'bench', ?, 1)"_s)) {
        out << query.lastError().text() << Qt::endl;
        return 1;
    }
    query.addBindValue(PasswordHash::hash(u"bench"_s));
    if (!query.exec()) {
        out << query.lastError().text() << Qt::endl;
        return 1;
    }

    // The log's first day counts as day one, so 1000 days end at the first day plus 999. The web
    // service keeps only a pointer to this clock, which is declared before it and so outlives it.
    const LastDayClock clock(firstDay.addDays(days - 1));
    WebService web;
    WebService::Options options;
    options.settingsFile = settingsFile;
    options.path = path;
    options.clock = &clock;
    // The system picks a free port for the probe, which is closed again so that the web service
    // can take that port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    if (!web.start(options, u"127.0.0.1:%1"_s.arg(port), {}, {}, &error, nullptr)) {
        out << error << Qt::endl;
        return 1;
    }
    const QByteArray session = signIn(port);
    int status = 0;
    // Timed apart from the later runs, since this request has to read the whole day. The time
    // includes making the connection.
    QElapsedTimer first;
    first.start();
    const QByteArray page = get(port, "/iceridekiler", session, &status);
    const qint64 firstMs = first.elapsed();
    if (status != 200) {
        out << "page failed: " << status << Qt::endl;
        return 1;
    }
    // Each run past the list's own short reuse, so each reads the database again.
    const auto served = timeRuns(
        runs,
        [&] { return !get(port, "/iceridekiler", session, &status).isEmpty() && status == 200; },
        [] {
            QThread::msleep(450);
            return true;
        });
    // The same request with no pause between runs, so it measures answers given while the list is
    // still being reused.
    const auto reused = timeRuns(runs, [&] {
        return !get(port, "/iceridekiler", session, &status).isEmpty() && status == 200;
    });
    // Both results are tested before their figures are read below; a run that failed leaves
    // nothing to print.
    if (!served || !reused)
        return 1;
    // Whole-number division gives the passages of one day: 5,000,000 over 1000 days is 5000. One
    // table row is taken off the count, for the heading.
    out << u"\"İçeridekiler\" on a day of %1 passages in a log of %2 rows (%3 KiB page, %4 rows):"_s
               .arg(rows / days)
               .arg(rows)
               .arg(page.size() / 1024)
               .arg(page.count("<tr") - 1)
        << Qt::endl;
    out << u"  first request (the whole day read): %1 ms"_s.arg(firstMs) << Qt::endl;
    out << u"  request reading what is new: "_s << served->text() << u" (goal 50 ms)"_s << Qt::endl;
    out << u"| Web view: \"İçeridekiler\" page at %1 passages, median (first request, the "
           "whole day read: %2 ms) | %3 ms | ≤ 50 ms |"_s.arg(rows)
               .arg(firstMs)
               .arg(served->median, 0, 'f', 1)
        << Qt::endl;
    out << u"  request within the list's reuse: "_s << reused->text() << Qt::endl;

    // An open page: a client asking every second, as the page's script does; a passage
    // committed at a random moment between two asks.
    QList<double> delays;
    for (int i = 0; i < passages; ++i) {
        QThread::msleep(QRandomGenerator::global()->bounded(1000));
        // The random number keeps the name apart from those an earlier run left in a kept log, so
        // finding it in the list means this very passage is shown.
        const QString name = u"Yeni %1 %2"_s.arg(QRandomGenerator::global()->generate()).arg(i);
        QSqlQuery add(dm.database());
        // The next number is worked out inside the insert itself. The four placeholders are bound
        // in order: the two dates, the person's code and the name.
        add.prepare(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA, "
                    "ILGILIKISIKOD, ILGILIKISIAD, GELISSAAT) SELECT MAX(SIRAKOD) + 1, ?, ?, "
                    "'Giriş', 'Giriş İzni Verildi Teşekkürler', ?, ?, '16:59:00' FROM ISLEM"_s);
        // The day comes from the service's clock, not the computer's, so the passage falls on the
        // day the page shows.
        add.addBindValue(clock.today());
        add.addBindValue(clock.today());
        add.addBindValue(QString::number(100'000 + i));
        add.addBindValue(name);
        if (!add.exec()) {
            out << add.lastError().text() << Qt::endl;
            return 1;
        }
        QElapsedTimer seen;
        seen.start(); // the insert committed on its own
        // The page asked last at a random moment of the past second.
        qint64 nextAsk = QRandomGenerator::global()->bounded(1000);
        // A passage not seen within about 10 s ends the wait without an error. Its delay is still
        // recorded and so shows up as the slowest.
        while (seen.elapsed() < 10'000) {
            // Asks are planned from the commit, so a request's own duration does not shift the
            // beat. With a first ask at 300 ms that takes 40 ms, the next sleep is 960 ms, up to
            // 1300. An ask already late goes out at once.
            QThread::msleep(std::max<qint64>(0, nextAsk - seen.elapsed()));
            // The name is compared as UTF-8 bytes, since the answer is raw bytes.
            if (get(port, "/iceridekiler.json", session, &status).contains(name.toUtf8()))
                break;
            nextAsk += 1000;
        }
        // Includes the time of the request that found the passage, as a viewer would wait for it
        // too.
        delays.append(seen.elapsed());
    }
    // Sorted so that the last entry is the slowest. The median is the entry at half the size,
    // which for 20 passages is the eleventh smallest.
    std::sort(delays.begin(), delays.end());
    out << u"passage visible on an open page after its commit, %1 passages: median %2 ms, "
           "slowest %3 ms (goal 2000 ms)"_s.arg(passages)
               .arg(delays.at(delays.size() / 2))
               .arg(delays.last())
        << Qt::endl;
    // The same figures once more as a table row, judged by the slowest passage and not by the
    // median.
    out << u"| Web view: passage visible on an open page after its commit, slowest of %1 "
           "(median %2 ms) | %3 ms | ≤ 2000 ms |"_s.arg(passages)
               .arg(delays.at(delays.size() / 2))
               .arg(delays.last())
        << Qt::endl;
    return 0;
}
