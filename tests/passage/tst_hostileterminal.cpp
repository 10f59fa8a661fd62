#include "DataModule.h"
#include "PassagePoller.h"
#include "PollerFixture.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <QJsonDocument>
#include <QSignalSpy>

Q_DECLARE_METATYPE(PollerFixture::Kind)

// Terminals that send what no real terminal should: records that can never be stored, user
// numbers in odd forms, logs too long for one tick, pages that lie or never end. Whatever they
// send, every other record is recorded exactly once and the tick ends.
class TestHostileTerminal : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unstorableRecordIsSetAside_data();
    void unstorableRecordIsSetAside();
    void unwritableSetAsideFileKeepsTheTerminal();
    void userNumberIsReadWhole_data();
    void userNumberIsReadWhole();
    void longLogIsReadOverSeveralTicks_data();
    void longLogIsReadOverSeveralTicks();
    void shorterReadAfterARefusedClearDoublesNothing();
    void slowPagesEndTheReadInTime();
    void endlessSmackBioLogEndsTheTick();

private:
    bool setUp(PollerFixture::Kind kind);
    bool startPoller();
    bool presentRaw(const QByteArray &json);
    bool presentFields(const QString &user, int year, int month, QTime at, int count = 1);
    // Ticks until the terminal is empty; false when that takes more than `maxTicks`.
    bool tickUntilEmpty(int maxTicks);
    QStringList setAsideLines() const;
    int islemRows() { return m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PollerFixture> m_f;
    LivePoller m_live;
    TerminalTimeouts m_timeouts;
    FixedClock m_clock{QDateTime(Fixture::kDay, QTime(9, 30))};
};

void TestHostileTerminal::init()
{
    m_timeouts = TerminalTimeouts();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestHostileTerminal::cleanup()
{
    m_live.stop();
    m_f.reset();
}

bool TestHostileTerminal::setUp(PollerFixture::Kind kind)
{
    m_f = std::make_unique<PollerFixture>();
    return m_f->setUp(m_dir->filePath(u"state.json"_s), QString(), kind);
}

bool TestHostileTerminal::startPoller()
{
    using Kind = PollerFixture::Kind;
    const TerminalFamily family = m_f->kind == Kind::Zk         ? TerminalFamily::ZkTeco
                                  : m_f->kind == Kind::SmackBio ? TerminalFamily::SmackBio
                                                                : TerminalFamily::CardReader;
    return m_live.start(m_f->db.settings(), m_clock, family, m_timeouts);
}

bool TestHostileTerminal::presentRaw(const QByteArray &json)
{
    PresentRequest r;
    r.raw = QJsonDocument::fromJson("[" + json + "]").array().first();
    return m_f->emulator.present(0, r);
}

bool TestHostileTerminal::presentFields(const QString &user, int year, int month, QTime at,
                                        int count)
{
    PresentRequest r;
    r.user = user;
    r.year = year;
    r.month = month;
    r.day = Fixture::kDay.day();
    r.hour = at.hour();
    r.minute = at.minute();
    r.second = at.second();
    return m_f->emulator.present(0, r, count);
}

bool TestHostileTerminal::tickUntilEmpty(int maxTicks)
{
    for (int i = 0; i < maxTicks; ++i) {
        if (!m_live.poller->tick())
            return false;
        if (m_f->recordsOnTerminal() == 0)
            return true;
    }
    return false;
}

QStringList TestHostileTerminal::setAsideLines() const
{
    QFile file(QDir(m_f->db.settings().dataFolder()).filePath(u"Yedek/ayrilan-kayitlar.txt"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TestHostileTerminal::unstorableRecordIsSetAside_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::addColumn<QByteArray>("raw"); // sent as it is, when not empty
    QTest::addColumn<QString>("user");   // otherwise these fields
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("reason"); // part of the set-aside line

    using K = PollerFixture::Kind;
    const QByteArray rest = R"("user":"25","terminal":1,"enrolTerminal":1,"verify":1,"inout":0,)"
                            R"("work":0,"day":7,"hour":9,"minute":1,"second":0)";
    // The database holds the years 1 to 9999 only: these passed the date check and were then
    // refused by every insert, first in the queue on every tick.
    QTest::newRow("year 10000") << K::Zk << QByteArray() << u"25"_s << 10000 << u"tarih"_s;
    QTest::newRow("year -5") << K::Zk << QByteArray() << u"25"_s << -5 << u"tarih"_s;
    QTest::newRow("year 2147483647, card reader")
        << K::CardReader << QByteArray() << u"25"_s << 2147483647 << u"tarih"_s;
    QTest::newRow("year 10000, SmackBio")
        << K::SmackBio << QByteArray() << u"25"_s << 10000 << u"tarih"_s;
    // These failed the whole read, silently, on every tick.
    QTest::newRow("not an object")
        << K::Zk << QByteArray(R"(["25",2024])") << QString() << 0 << u"JSON nesnesi değil"_s;
    QTest::newRow("field beyond 32 bits")
        << K::Zk << R"({"year":4294967296,"month":3,)" + rest + "}" << QString() << 0
        << u"\"year\" alanı"_s;
    QTest::newRow("text for a number, card reader")
        << K::CardReader << R"({"year":2024,"month":"3",)" + rest + "}" << QString() << 0
        << u"\"month\" alanı"_s;
    QTest::newRow("not an object, SmackBio")
        << K::SmackBio << QByteArray(R"("25")") << QString() << 0 << u"JSON nesnesi değil"_s;
    QTest::newRow("SmackBio field of the wrong type")
        << K::SmackBio
        << QByteArray(R"({"terminal":1,"enrol":25.5,"secondTerminal":1,"mode":1,"year":2024,)"
                      R"("month":3,"day":7,"hour":9,"minute":1,"second":0})")
        << QString() << 0 << u"\"enrol\" alanı"_s;
    // A user number is read whole; one that is no number cannot be anybody's.
    QTest::newRow("user number with letters")
        << K::Zk << QByteArray() << u"25A"_s << 2024 << u"kullanıcı numarası"_s;
    QTest::newRow("user number beyond 32 bits")
        << K::Zk << QByteArray() << u"4294967321"_s << 2024 << u"kullanıcı numarası"_s;
    QTest::newRow("user number with letters, card reader")
        << K::CardReader << QByteArray() << u"x25"_s << 2024 << u"tam sayı değil"_s;
}

void TestHostileTerminal::unstorableRecordIsSetAside()
{
    QFETCH(PollerFixture::Kind, kind);
    QFETCH(QByteArray, raw);
    QFETCH(QString, user);
    QFETCH(int, year);
    QFETCH(QString, reason);
    QVERIFY(setUp(kind));
    QVERIFY(raw.isEmpty() ? presentFields(user, year, 3, QTime(9, 1)) : presentRaw(raw));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 2)));
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 3)));
    QVERIFY(startPoller());
    QSignalSpy skipped(m_live.poller.get(), &PassagePoller::recordSkipped);
    QSignalSpy failed(m_live.poller.get(), &PassagePoller::tickFailed);

    QVERIFY(m_live.poller->tick());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(m_f->passages(),
             u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi"_s);
    QCOMPARE(skipped.size(), 1);
    const QString message = skipped.first().first().toString();
    QVERIFY2(message.contains(u"ayrıldı"_s) && !message.contains(u'\n'), qPrintable(message));
    const QStringList lines = setAsideLines();
    QCOMPARE(lines.size(), 1);
    const QStringList parts = lines.first().split(u'\t');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0], u"07.03.2024 09:30:00"_s);
    QVERIFY(parts[1].startsWith(u"Terminal 1 "_s));
    QVERIFY2(parts[2].contains(reason), qPrintable(parts[2]));
    if (!raw.isEmpty())
        QCOMPARE(parts[3],
                 QString::fromUtf8(
                     QJsonDocument::fromJson("[" + raw + "]").toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1));
    else
        QVERIFY2(parts[3].contains(QString::number(year)) || parts[3].contains(user),
                 qPrintable(parts[3]));
    const QFileDevice::Permissions permissions
        = QFileInfo(QDir(m_f->db.settings().dataFolder()).filePath(u"Yedek/ayrilan-kayitlar.txt"_s))
              .permissions();
    QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    QCOMPARE(Fixture::journalWaiting(m_f->db), 0);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);

    // It does not come back: not at the next tick, nor after a restart.
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 4)));
    QVERIFY(m_live.poller->tick());
    QVERIFY(startPoller());
    QSignalSpy skippedAfter(m_live.poller.get(), &PassagePoller::recordSkipped);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(skipped.size() + skippedAfter.size(), 1);
    QCOMPARE(setAsideLines().size(), 1);
    QCOMPARE(islemRows(), 3);
}

void TestHostileTerminal::unwritableSetAsideFileKeepsTheTerminal()
{
    QVERIFY(setUp(PollerFixture::Kind::Zk));
    QVERIFY(presentRaw(R"(["25"])"));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 2)));
    // A folder where the file belongs: it cannot be written.
    const QString file
        = QDir(m_f->db.settings().dataFolder()).filePath(u"Yedek/ayrilan-kayitlar.txt"_s);
    QVERIFY(QDir().mkpath(file));
    QVERIFY(startPoller());
    QSignalSpy failed(m_live.poller.get(), &PassagePoller::tickFailed);
    QVERIFY(!m_live.poller->tick());
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains(u"terminalde duruyor"_s));
    QCOMPARE(m_f->recordsOnTerminal(), 2);

    QVERIFY(QDir(file).removeRecursively());
    QVERIFY(m_live.poller->tick());
    QCOMPARE(setAsideLines().size(), 1);
    QCOMPARE(m_f->passages(), u"25:Giriş:Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
}

void TestHostileTerminal::userNumberIsReadWhole_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("passages");
    const QString entry = u"25:Giriş:Giriş İzni Verildi Teşekkürler"_s;
    QTest::newRow("leading zeros") << u"00025"_s << entry;
    QTest::newRow("blanks") << u" 25 "_s << entry;
    // Cut to 30 characters these were "000…02" (nobody) and "000…026" (another person).
    QTest::newRow("31 characters of zeros and 25") << QString(29, u'0') + u"25"_s << entry;
    QTest::newRow("31 characters, nobody's number") << QString(28, u'0') + u"265"_s << QString();
    QTest::newRow("blanks before 30 characters") << QString(40, u' ') + u"25"_s << entry;
}

void TestHostileTerminal::userNumberIsReadWhole()
{
    QFETCH(QString, user);
    QVERIFY(setUp(PollerFixture::Kind::Zk));
    QVERIFY(m_f->present(user, 0, QTime(9, 1)));
    QVERIFY(startPoller());
    QVERIFY(m_live.poller->tick());
    QTEST(m_f->passages(), "passages");
    QVERIFY(setAsideLines().isEmpty());
    QCOMPARE(m_f->recordsOnTerminal(), 0);
}

void TestHostileTerminal::longLogIsReadOverSeveralTicks_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("recordsPerRead");
    QTest::addColumn<qint64>("bytesPerRead");
    QTest::addColumn<int>("pageRows");
    QTest::addColumn<bool>("emptyPages");
    QTest::addColumn<int>("padBytes");
    QTest::addColumn<int>("leftAfterFirstTick");

    const qint64 mib = 1024 * 1024;
    QTest::newRow("log longer than a read") << 230 << 50 << 4 * mib << 0 << false << 0 << 180;
    QTest::newRow("pages smaller than asked") << 23 << 10 << 4 * mib << 4 << false << 0 << 13;
    // Taken for the end of the list, this page had the whole log cleared, unread records too.
    QTest::newRow("empty page before the total") << 5 << 2000 << 4 * mib << 2 << true << 0 << 3;
    // About 100 KB a record: the read stops at its bytes, not at its records.
    QTest::newRow("oversized records")
        << 12 << 2000 << qint64(300'000) << 5 << false << 100'000 << 9;
}

void TestHostileTerminal::longLogIsReadOverSeveralTicks()
{
    QFETCH(int, records);
    QFETCH(int, recordsPerRead);
    QFETCH(qint64, bytesPerRead);
    QFETCH(int, leftAfterFirstTick);
    QVERIFY(setUp(PollerFixture::Kind::Zk));
    QVERIFY(presentFields(u"25"_s, Fixture::kDay.year(), 3, QTime(9, 1), records));
    EmulatorFaults faults;
    QFETCH(int, pageRows);
    QFETCH(bool, emptyPages);
    QFETCH(int, padBytes);
    faults.pageRows = pageRows;
    faults.emptyPages = emptyPages;
    faults.padBytes = padBytes;
    m_f->emulator.setFaults(0, faults);
    m_timeouts.logRecordsPerRead = recordsPerRead;
    m_timeouts.logBytesPerRead = bytesPerRead;
    QVERIFY(startPoller());

    QVERIFY(m_live.poller->tick());
    m_f->emulator.setFaults(0, {});
    QCOMPARE(m_f->recordsOnTerminal(), leftAfterFirstTick);
    QCOMPARE(islemRows(), records - leftAfterFirstTick);
    m_f->emulator.setFaults(0, faults);
    QVERIFY(tickUntilEmpty(records));
    QCOMPARE(islemRows(), records);
    QCOMPARE(m_f->backupLines().size(), records);
    QCOMPARE(Fixture::journalWaiting(m_f->db), 0);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
}

void TestHostileTerminal::shorterReadAfterARefusedClearDoublesNothing()
{
    // The first read is whole but the terminal keeps its log; the next one ends early (an
    // empty page before the total). Taken for a terminal that let the ten go, it had the three
    // it reached recorded again and the clearing count the other seven as gone, to be recorded
    // again at the next read.
    QVERIFY(setUp(PollerFixture::Kind::Zk));
    QVERIFY(presentFields(u"25"_s, Fixture::kDay.year(), 3, QTime(9, 1), 10));
    EmulatorFaults faults;
    faults.keepLog = true;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(startPoller());
    QVERIFY(m_live.poller->tick());
    QCOMPARE(islemRows(), 10);

    faults.keepLog = false;
    faults.pageRows = 3;
    faults.emptyPages = true;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(islemRows(), 10);
    m_f->emulator.setFaults(0, {});
    QCOMPARE(m_f->recordsOnTerminal(), 10);

    QVERIFY(tickUntilEmpty(3));
    QCOMPARE(islemRows(), 10);
    QCOMPARE(m_f->backupLines().size(), 10);
}

void TestHostileTerminal::slowPagesEndTheReadInTime()
{
    // One record a page, each page 50 ms late: reading all 40 would take two seconds, which
    // a page just under the request timeout turns into days.
    QVERIFY(setUp(PollerFixture::Kind::Zk));
    QVERIFY(presentFields(u"25"_s, Fixture::kDay.year(), 3, QTime(9, 1), 40));
    EmulatorFaults faults;
    faults.pageRows = 1;
    faults.delayMs = 50;
    m_f->emulator.setFaults(0, faults);
    m_timeouts.logReadMs = 100;
    QVERIFY(startPoller());
    QVERIFY(m_live.poller->tick());
    const int left = m_f->recordsOnTerminal();
    QVERIFY2(left > 0 && left < 40, qPrintable(QString::number(left)));
    QCOMPARE(islemRows(), 40 - left);
}

void TestHostileTerminal::endlessSmackBioLogEndsTheTick()
{
    // The terminal never says "end": it hands out its last record again and again.
    QVERIFY(setUp(PollerFixture::Kind::SmackBio));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 2)));
    EmulatorFaults faults;
    faults.endlessLog = true;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(startPoller());
    QVERIFY(m_live.poller->tick());
    // No more than the two it announced.
    QCOMPARE(m_f->passages(),
             u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi"_s);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(islemRows(), 2);
}

QTEST_GUILESS_MAIN(TestHostileTerminal)
#include "tst_hostileterminal.moc"
