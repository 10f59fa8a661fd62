#pragma once

// What the benchmarks of the live passage path share: the emulated ZKTeco terminal on a thread of
// its own that notes the moment of each feedback, the database they seed, and the figures they
// print for scripts/bench's table.

#include "Emulator.h"
#include "PreparedStatements.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <vector>

namespace LivePathBench {

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        out() << q.lastQuery() << "\n  " << q.lastError().text() << Qt::endl;
        return false;
    }
    return true;
}

// What both benches take: `passages` identifications presented on a log of `rows` passages.
struct Sizes
{
    int passages = 0;
    int rows = 0;
};

// Reads --passages and --rows; `parser` may hold options of the benchmark's own besides.
inline Sizes sizesFrom(QCoreApplication &app, QCommandLineParser &parser)
{
    using namespace Qt::StringLiterals;
    const QCommandLineOption passagesOption(u"passages"_s, u"identifications"_s, u"N"_s, u"300"_s);
    const QCommandLineOption rowsOption(u"rows"_s, u"passages already recorded"_s, u"N"_s,
                                        u"200000"_s);
    parser.addOptions({passagesOption, rowsOption});
    parser.addHelpOption();
    parser.process(app);
    return {std::max(1, parser.value(passagesOption).toInt()),
            std::max(0, parser.value(rowsOption).toInt())};
}

inline Sizes sizesFrom(QCoreApplication &app)
{
    QCommandLineParser parser;
    return sizesFrom(app, parser);
}

// Registry row `sira`: a terminal on the loopback address at `port`, of the family `password`
// names ("ZKSOFTWARE" or "SMACKBIO").
inline bool addTerminal(const QSqlDatabase &db, int sira, quint16 port, const QString &password)
{
    using namespace Qt::StringLiterals;
    return exec(db,
                u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                " DURUMU) VALUES (?, ?, '127.0.0.1', ?, 'Parmak İzi Okuyucu', ?,"
                " 'Giriş / Çıkış')"_s,
                {sira, u"Turnike %1"_s.arg(sira), QString::number(port), password});
}

// The institution, 2,000 persons with a large allowance each and `rows` passages over 400 days.
inline bool seed(const QSqlDatabase &db, int rows)
{
    using namespace Qt::StringLiterals;
    return exec(db, u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo',"
                    " 'Online')"_s)
           && exec(db, u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, TUTAR, TUTAR1, TUTAR2, TUTAR3)"
                       " VALUES (1, 'Sabah', 1, 2, 3, 4)"_s)
           && exec(db, u"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 2000) DO"
                       " BEGIN INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, TETIK) VALUES"
                       " (:i, :i, 'Ad', 'Soyad', 'False'); INSERT INTO HAKEDIS (KARTID, BASTAR,"
                       " BITTAR, OGUNADI, MIKTAR, BASSAAT, BITSAAT) VALUES (:i, '2020-01-01',"
                       " '2040-12-31', 'Sabah', 100000, '00:00:00', '23:59:59'); i = i + 1;"
                       " END END"_s)
           && exec(db, u"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN"
                       " INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, OGUNADI,"
                       " GIDISTARIHI, GELISSAAT) VALUES (:i, DATEADD(-MOD(:i, 400) DAY TO"
                       " CURRENT_DATE), IIF(MOD(:i, 2) = 0, 'Giriş', 'Çıkış'), MOD(:i, 2000) + 1,"
                       " 'Sabah', CURRENT_DATE, '09:00:00'); i = i + 1; END END"_s.arg(rows));
}

// The baseline: one single-row insert and its commit, prepared once on `statements`, numbered
// down from `*number`. Its time in ms, negative when it failed.
inline double bareInsertMs(PreparedStatements &statements, int *number)
{
    using namespace Qt::StringLiterals;
    QElapsedTimer t;
    t.start();
    UnitOfWork uow(statements);
    const bool done = uow.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD,"
                               " ACIKLAMA, GIDISTARIHI, GELISSAAT) VALUES (?, CURRENT_DATE,"
                               " 'Giriş', '0', 'x', CURRENT_DATE, ?)"_s,
                               {(*number)--, QTime(9, 0)})
                      && uow.commit();
    return done ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// One emulated ZKTeco terminal in a thread of its own; the moment it takes each feedback call
// is noted there, on a clock the caller reads too.
class FeedbackTerminal
{
public:
    FeedbackTerminal()
        : m_emulator(new Emulator)
    {
        m_clock.start();
        QObject::connect(
            m_emulator, &Emulator::feedbackChanged, m_emulator,
            [this](int) {
                const QMutexLocker lock(&m_lock);
                m_lastFeedbackNs = m_clock.nsecsElapsed();
            },
            Qt::DirectConnection);
        m_emulator->moveToThread(&m_thread);
        m_thread.start();
    }
    ~FeedbackTerminal()
    {
        run([this] { delete m_emulator; });
        m_thread.quit();
        m_thread.wait();
    }

    bool start()
    {
        using namespace Qt::StringLiterals;
        bool started = false;
        run([&] {
            QString error;
            started = m_emulator->start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString(),
                                        error);
            m_port = m_emulator->port(0);
        });
        return started;
    }
    quint16 port() const { return m_port; }
    // Records go without their serials, as from a terminal that numbers none.
    void dropSerials()
    {
        EmulatorFaults faults;
        faults.noSerials = true;
        setFaults(faults);
    }
    void setFaults(const EmulatorFaults &faults)
    {
        run([this, faults] { m_emulator->setFaults(0, faults); });
    }
    bool present(const PresentRequest &request)
    {
        bool presented = false;
        run([&] {
            QString problem;
            presented = m_emulator->present(0, request, problem);
        });
        return presented;
    }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    qint64 lastFeedbackNs()
    {
        const QMutexLocker lock(&m_lock);
        return m_lastFeedbackNs;
    }

private:
    template<typename F>
    void run(F &&f)
    {
        QMetaObject::invokeMethod(m_emulator, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    QElapsedTimer m_clock;
    QMutex m_lock;
    qint64 m_lastFeedbackNs = 0;
    QThread m_thread;
    Emulator *m_emulator;
    quint16 m_port = 0;
};

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

inline double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

inline void row(const QString &what, const QString &measured, const QString &goal)
{
    out() << "| " << what << " | " << measured << " | " << goal << " |" << Qt::endl;
}

inline QString ms(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

} // namespace LivePathBench
