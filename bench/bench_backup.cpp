// The backup of a database that is being written: copies made as plain files and copies made
// the sound way (backup state around the copy, then nbackup -F), each checked by gfix -v -full,
// with the time a sound copy takes; and the time the SQL screen takes to show the first page of
// a SELECT over the whole passage table.
//
//   bench_backup [--rows N] [--copies N]

#include "BenchDatabase.h"
#include "ScriptedDialogs.h"
#include "SoundDatabaseCopy.h"
#include "SqlRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Measures how copies of a database fare while a second connection keeps inserting into it. `main`
// fills the database, starts a `Writer` thread, then in each round makes one plain and one sound
// copy and passes them to `validates`. Leaving the writer's block stops and joins the thread, so
// the SQL screen is timed afterwards without competing inserts. Once the database is open, the
// exit code rests on the sound copies alone; the plain ones are counted for comparison.
QTextStream out(stdout);

bool validates(const QString &path)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(u"gfix"_s, {u"-v"_s, u"-full"_s, u"-user"_s, u"SYSDBA"_s, u"-password"_s,
                           u"rivepolta"_s, path});
    // An exit code of 0 is not enough: with stderr merged in, any text gfix prints makes the copy
    // invalid. A gfix that cannot start or needs more than ten minutes (600,000 ms) gives false
    // too.
    return gfix.waitForFinished(600000) && gfix.exitCode() == 0
           && gfix.readAll().trimmed().isEmpty();
}

// Writes passages on a connection of its own until stopped.
class Writer : public QThread
{
public:
    explicit Writer(QString path)
        : m_path(std::move(path))
    {
    }
    // Joins the thread while `m_path` and `m_stop`, which `run()` reads, still exist; a QThread
    // must not be destroyed while it runs.
    ~Writer() override
    {
        m_stop = true;
        wait();
    }
    std::atomic<bool> m_stop{false};

protected:
    void run() override
    {
        {
            // Opened here because a connection may be used only in the thread that made it. The
            // inner block destroys the handle and the queries before `removeDatabase()`, which
            // needs the connection out of use.
            QSqlDatabase db = openBenchDatabase(m_path, out, u"writer"_s);
            // Keys start at 10000001, above the fill's 1 to `rows`, so the two do not meet while
            // `rows` is at most 10,000,000.
            int n = 10000000;
            while (!m_stop && db.isOpen()) {
                QSqlQuery insert(db);
                insert.prepare(
                    u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD, KONU) VALUES (?, ?, ?)"_s);
                insert.addBindValue(++n);
                insert.addBindValue(u"Geçiş"_s);
                insert.addBindValue(QString(300, u'ş'));
                insert.exec();
            }
        }
        QSqlDatabase::removeDatabase(u"writer"_s);
    }

private:
    QString m_path;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{u"rows"_s, u"Passages in the database."_s, u"N"_s, u"200000"_s},
                       {u"copies"_s, u"Copies of each kind."_s, u"N"_s, u"5"_s}});
    parser.process(app);
    const int rows = parser.value(u"rows"_s).toInt();
    const int copies = parser.value(u"copies"_s).toInt();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"DERNAMO.GDB"_s);
    QSqlDatabase db = createBenchDatabase(path, out);
    if (!db.isOpen())
        return 1;
    {
        QSqlQuery fill(db);
        fill.exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                  "I = I + 1; INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD, TARIH, KONU) VALUES "
                  "(:I, 'Şükrü', CURRENT_DATE, 'Giriş İzni Verildi'); END END"_s.arg(rows));
    }
    const qint64 size = QFileInfo(path).size();

    int plainSound = 0;
    int sound = 0;
    std::vector<qint64> times;
    {
        Writer writer(path);
        writer.start();
        // Gives the writer time to connect and begin inserting before the first copy.
        QThread::msleep(500);
        for (int i = 0; i < copies; ++i) {
            const QString plain = dir.filePath(u"plain%1.GDB"_s.arg(i));
            QFile::copy(path, plain);
            plainSound += validates(plain) ? 1 : 0;
            const QString target = dir.filePath(u"sound%1.GDB"_s.arg(i));
            QElapsedTimer timer;
            timer.start();
            QString error;
            const bool made = SoundDatabaseCopy::copy(db, path, target, &error);
            // Stops the clock before validation; a failed copy's time is kept as well.
            times.push_back(timer.elapsed());
            if (!made)
                out << error << Qt::endl;
            sound += made && validates(target) ? 1 : 0;
        }
    }
    // The report reads the median and maximum by position: of five times, index 5 / 2 = 2 is the
    // middle one; of four, index 2 is the upper middle one.
    std::sort(times.begin(), times.end());

    ScriptedDialogs dialogs;
    qint64 firstPage = -1;
    {
        SqlRunner runner(db, dialogs);
        QEventLoop loop;
        // A quit that comes before `exec()` is lost, so the wait ends only if `finished` arrives
        // once the loop is running.
        QObject::connect(&runner, &SqlRunner::finished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        runner.run(u"SELECT * FROM ISLEM"_s);
        loop.exec();
        firstPage = timer.elapsed();
    }

    out << u"database %1 MB, %2 passages: plain copies valid %3/%5, sound copies valid %4/%5, "
           "sound copy median %6 ms (max %7 ms); SQL screen first page of SELECT * FROM ISLEM "
           "%8 ms"_s.arg(size / (1024 * 1024))
               .arg(rows)
               .arg(plainSound)
               .arg(sound)
               .arg(copies)
               .arg(times.empty() ? 0 : times[times.size() / 2])
               .arg(times.empty() ? 0 : times.back())
               .arg(firstPage)
        << Qt::endl;
    return sound == copies ? 0 : 1;
}
