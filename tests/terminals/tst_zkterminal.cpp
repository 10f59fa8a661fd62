#include "EmulatorHost.h"
#include "NetworkZkTerminal.h"
#include "TerminalError.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Filled by position in the tests, so the order of the members matters: {"7", 15, 1, 2026, 2, 1,
// 23, 59, 0, 3} is user 7, verify 15, inOut 1, 2026-02-01 23:59:00, work 3.
struct Record
{
    QString user;
    int verify = 0, inOut = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0,
        work = 0;
};

// Leaves the terminal field of the request at its default; numericRecords() sets it afterwards to
// get a record with a terminal number of its own.
PresentRequest presentOf(const Record &r)
{
    PresentRequest p;
    p.user = r.user;
    p.verifyMode = r.verify;
    p.inOut = r.inOut;
    p.workCode = r.work;
    p.year = r.year;
    p.month = r.month;
    p.day = r.day;
    p.hour = r.hour;
    p.minute = r.minute;
    p.second = r.second;
    return p;
}

// A realistic fingerprint template: about 1.6 KB of base64 text.
QString templateText(int seed)
{
    // 1200 bytes become exactly 1600 base64 characters, without padding as 1200 divides by 3. The
    // seed shifts the start: seed 0 begins 0, 37, 74 and seed 9 begins 99, 136, 173, so templates
    // of different fingers cannot be mistaken for each other. As 37 is odd, every byte value
    // occurs, zero included.
    QByteArray bytes;
    for (int i = 0; i < 1200; ++i)
        bytes.append(char((i * 37 + seed * 11) & 0xff));
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

class TestZkTerminal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void userRoundTrip_data();
    void userRoundTrip();
    void cardGoesWithTheNextWriteOnly();
    void templates();
    void deleteUserData_data();
    void deleteUserData();
    void clearAllDataKeepsTheLog();
    void logRecordsInOrderWithAllFields();
    void numericRecords_data();
    void numericRecords();
    void numericRecordRefusesWhatIsNoNumber();
    void clearLogKeepsBufferAndLaterRecords();
    void recordsCarryRisingSerials();
    void recordSerialIsReadStrictly_data();
    void recordSerialIsReadStrictly();
    void longLogIsReadWhole();
    void feedbackIsRecorded();
    void callsWithoutConnection();

private:
    // Puts a record into the log at the host's side, without the client taking part.
    bool present(const Record &r) { return m_host.present(0, presentOf(r)); }

    // Holds the state file. Declared before the host, so it is destroyed after it and the folder
    // outlives whatever writes there.
    std::unique_ptr<QTemporaryDir> m_dir;
    EmulatorHost m_host;
    // Made anew in init(), so a card number set, a filled buffer or a last error does not reach
    // the next test.
    std::unique_ptr<NetworkZkTerminal> m_zk;
};

void TestZkTerminal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    // Port 0 lets the system pick a free port, so the test does not depend on a fixed one being
    // unused. The port is known only after the start, hence m_host.port() in the connect below.
    QVERIFY2(m_host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}},
                          m_dir->filePath(u"state.json"_s), &error),
             qPrintable(error));
    m_zk = std::make_unique<NetworkZkTerminal>();
    QVERIFY2(m_zk->ConnectNetwork(u"127.0.0.1"_s, m_host.port()), qPrintable(m_zk->lastErrorText()));
}

void TestZkTerminal::cleanup()
{
    // The client goes while its host is still running. The folder stays until the next init()
    // replaces it.
    m_zk.reset();
    m_host.stop();
}

void TestZkTerminal::userRoundTrip_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("privilege");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("card");

    QTest::newRow("plain") << u"1"_s << u"Ali Veli"_s << u"1234"_s << 0 << true << u"998877"_s;
    // Letters outside ASCII, and no password or card: absent values must come back empty, not as
    // some filler.
    QTest::newRow("Turkish letters")
        << u"42"_s << u"Çağrı Işık Şükrü İnce Öğüt"_s << QString() << 0 << true << QString();
    // 4294967295 is the largest unsigned 32-bit number; a card handled as a signed int would not
    // survive.
    QTest::newRow("administrator, disabled")
        << u"7"_s << u"Yönetici"_s << u"0"_s << 3 << false << u"4294967295"_s;
    // User number and card are text throughout. A conversion to a number on the way would return
    // 123 and 1.
    QTest::newRow("leading zeros kept")
        << u"00123"_s << u"Ayşe"_s << u"9"_s << 0 << true << u"0001"_s;
    // 300 letters of two UTF-8 bytes each, 600 bytes in all; the name must come back whole, not
    // cut.
    QTest::newRow("overlong name passed on")
        << u"8"_s << QString(300, u'ş') << u"1"_s << 0 << true << u"5"_s;
}

// The card travels apart from the other fields: it is set before WriteUser() and read after
// NextUser().
void TestZkTerminal::userRoundTrip()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, privilege);
    QFETCH(bool, enabled);
    QFETCH(QString, card);

    m_zk->SetCardNumber(card);
    QVERIFY(m_zk->WriteUser(1, number, name, password, privilege, enabled));
    QVERIFY(m_zk->ReadUsersToBuffer(1));
    // Reading the templates in between must not disturb the users already buffered, which are
    // stepped through only afterwards.
    QVERIFY(m_zk->ReadTemplatesToBuffer(1));
    QString readNumber, readName, readPassword, readCard;
    // Starts at a value no row uses, as readEnabled starts at the opposite of the expected one, so
    // an out value that is never filled in fails the comparison.
    int readPrivilege = -1;
    bool readEnabled = !enabled;
    QVERIFY(m_zk->NextUser(1, readNumber, readName, readPassword, readPrivilege, readEnabled));
    // Takes no user number: it answers for the user that NextUser() gave last.
    m_zk->ReadCardNumber(readCard);
    QCOMPARE(readNumber, number);
    QCOMPARE(readName, name);
    QCOMPARE(readPassword, password);
    QCOMPARE(readPrivilege, privilege);
    QCOMPARE(readEnabled, enabled);
    QCOMPARE(readCard, card);
    // One write makes one user, so the buffer is at its end here.
    QVERIFY(!m_zk->NextUser(1, readNumber, readName, readPassword, readPrivilege, readEnabled));
}

// The name synchronisation rewrites users without a card; their cards must stay.
void TestZkTerminal::cardGoesWithTheNextWriteOnly()
{
    // Set once, before three writes. The first uses it up, the second renames user 3 without
    // touching card 555, and user 4 must end up with no card.
    m_zk->SetCardNumber(u"555"_s);
    QVERIFY(m_zk->WriteUser(1, u"3"_s, u"Eski Ad"_s, u"1"_s, 0, true));
    QVERIFY(m_zk->WriteUser(1, u"3"_s, u"Yeni Ad"_s, u"1"_s, 0, true));
    QVERIFY(m_zk->WriteUser(1, u"4"_s, u"Başka"_s, u"1"_s, 0, true));
    // Compared at the host, where a dash stands for a value that is not there.
    QCOMPARE(m_host.userLines(),
             QStringList({u"3 \"Yeni Ad\" card=555 privilege=0 enabled=yes password=1 fingers=-"_s,
                          u"4 \"Başka\" card=- privilege=0 enabled=yes password=1 fingers=-"_s}));
}

void TestZkTerminal::templates()
{
    // The user has to exist before its templates; the same write for the unknown user 99 is
    // refused below.
    QVERIFY(m_zk->WriteUser(1, u"5"_s, u"Parmak"_s, QString(), 0, true));
    // Fingers 0 and 9 are the lowest and highest numbers tried with success; 10 is refused below
    // as a bad request.
    QVERIFY(m_zk->WriteTemplate(1, u"5"_s, 0, templateText(0)));
    QVERIFY(m_zk->WriteTemplate(1, u"5"_s, 9, templateText(9)));

    QString text;
    int length = 0;
    // Read in the reverse order of writing, so a finger is found by its number and not by its
    // position.
    QVERIFY(m_zk->ReadTemplate(1, u"5"_s, 9, text, length));
    QCOMPARE(text, templateText(9));
    QCOMPARE(length, int(templateText(9).size()));
    QVERIFY(m_zk->ReadTemplate(1, u"5"_s, 0, text, length));
    QCOMPARE(text, templateText(0));

    // Finger 4 was never written. The error code is kept in the client and has to be fetched by a
    // separate call.
    QVERIFY(!m_zk->ReadTemplate(1, u"5"_s, 4, text, length));
    int code = 0;
    m_zk->ReadLastError(code);
    QCOMPARE(code, int(TerminalError::NotFound));
    QCOMPARE(text, templateText(0)); // out values untouched on failure
    QVERIFY(!m_zk->WriteTemplate(1, u"5"_s, 10, templateText(1)));
    m_zk->ReadLastError(code);
    QCOMPARE(code, int(TerminalError::BadRequest));
    QVERIFY(!m_zk->WriteTemplate(1, u"99"_s, 1, templateText(1)));
    // Too big for one frame: refused before anything is sent.
    QVERIFY(!m_zk->WriteTemplate(1, u"5"_s, 1, QString(2 * 1024 * 1024, u'A')));
    m_zk->ReadLastError(code);
    QCOMPARE(code, int(TerminalError::FrameTooLarge));
    // The link survives refusals.
    QVERIFY(m_zk->RefreshTerminal(1));
}

// The value in "what" selects the part to delete: a finger by its own number, here 3, then 10 for
// the password, 11 for the card and 12 for the whole user. "after" is the host's user line that
// must remain, so each row also shows that the other parts stay.
void TestZkTerminal::deleteUserData_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("after");
    QTest::newRow("everything") << 12 << QString();
    QTest::newRow("finger 3") << 3
                              << u"5 \"Ad\" card=77 privilege=0 enabled=yes password=9 fingers=0"_s;
    QTest::newRow("password") << 10
                              << u"5 \"Ad\" card=77 privilege=0 enabled=yes password=- fingers=0,3"_s;
    QTest::newRow("card") << 11
                          << u"5 \"Ad\" card=- privilege=0 enabled=yes password=9 fingers=0,3"_s;
}

void TestZkTerminal::deleteUserData()
{
    QFETCH(int, what);
    QFETCH(QString, after);
    // Every row starts from a user who has all the parts: card, password and two fingers. Deleting
    // finger 3 must leave finger 0.
    m_zk->SetCardNumber(u"77"_s);
    QVERIFY(m_zk->WriteUser(1, u"5"_s, u"Ad"_s, u"9"_s, 0, true));
    QVERIFY(m_zk->WriteTemplate(1, u"5"_s, 0, templateText(0)));
    QVERIFY(m_zk->WriteTemplate(1, u"5"_s, 3, templateText(3)));
    QVERIFY(m_zk->DeleteUserData(1, u"5"_s, 1, what));
    // With the user gone the list is empty and joins to an empty string, which is what the first
    // row expects.
    QCOMPARE(m_host.userLines().join(u'\n'), after);
    QVERIFY(m_zk->RefreshTerminal(1));
}

void TestZkTerminal::clearAllDataKeepsTheLog()
{
    QVERIFY(m_zk->WriteUser(1, u"5"_s, u"Ad"_s, u"9"_s, 0, true));
    QVERIFY(present({u"5"_s, 1, 0, 2026, 3, 4, 10, 0, 0, 0}));
    QVERIFY(m_zk->ClearAllData(1));
    QVERIFY(m_host.userLines().isEmpty());
    QVERIFY(m_zk->ReadLogToBuffer(1));
    QString user;
    int v, io, y, mo, d, h, mi, s, w;
    QVERIFY(m_zk->NextLogRecord(1, user, v, io, y, mo, d, h, mi, s, w));
    QCOMPARE(user, u"5"_s);
}

void TestZkTerminal::logRecordsInOrderWithAllFields()
{
    // User 12 comes before and after user 7, so a log sorted or grouped by user would fail. The
    // times cross a month's end and midnight.
    const QList<Record> records{{u"12"_s, 1, 0, 2026, 1, 31, 8, 15, 59, 0},
                                {u"7"_s, 15, 1, 2026, 2, 1, 23, 59, 0, 3},
                                {u"12"_s, 2, 0, 2026, 2, 2, 0, 0, 1, 0}};
    for (const Record &r : records)
        QVERIFY(present(r));

    // Machine number 4 here, 1 or 2 in other tests, all for records presented to the same host:
    // the number does not choose the log.
    QVERIFY(m_zk->ReadLogToBuffer(4));
    for (const Record &r : records) {
        // New for each pass, so a field left unfilled shows its zero and not the value of the
        // record before.
        Record got;
        QVERIFY(m_zk->NextLogRecord(4, got.user, got.verify, got.inOut, got.year, got.month,
                                    got.day, got.hour, got.minute, got.second, got.work));
        QCOMPARE(got.user, r.user);
        QCOMPARE(got.verify, r.verify);
        QCOMPARE(got.inOut, r.inOut);
        QCOMPARE(QList<int>({got.year, got.month, got.day, got.hour, got.minute, got.second}),
                 QList<int>({r.year, r.month, r.day, r.hour, r.minute, r.second}));
        QCOMPARE(got.work, r.work);
    }
    Record none;
    QVERIFY(!m_zk->NextLogRecord(4, none.user, none.verify, none.inOut, none.year, none.month,
                                 none.day, none.hour, none.minute, none.second, none.work));
    // Reading does not delete: a second read gives them again.
    QVERIFY(m_zk->ReadLogToBuffer(4));
    // Only success matters here; the values were compared in the loop above.
    QVERIFY(m_zk->NextLogRecord(4, none.user, none.verify, none.inOut, none.year, none.month,
                                none.day, none.hour, none.minute, none.second, none.work));
}

void TestZkTerminal::numericRecords_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("expectedUser");
    QTest::newRow("card reader record") << u"305"_s << 6 << 305;
    // Values no real clock makes are passed on for the caller to judge.
    QTest::newRow("negative user, impossible month") << u"-5"_s << 13 << -5;
    // Blanks around the number and zeros before it are accepted: " 0012 " gives 12.
    QTest::newRow("blanks and leading zeros") << u" 0012 "_s << 6 << 12;
}

// A user number that is no integer is not passed on as 0, which callers skip and then clear:
// the record is handed on as refused, and the clearing takes it with the others.
void TestZkTerminal::numericRecordRefusesWhatIsNoNumber()
{
    // Presented first, so one call has to pass over A12 to reach user 7.
    QVERIFY(present({u"A12"_s, 4, 1, 2026, 6, 30, 8, 15, 42, 0}));
    QVERIFY(present({u"7"_s, 4, 1, 2026, 6, 30, 8, 16, 0, 0}));
    QVERIFY(m_zk->ReadLogToBuffer(2));
    int terminal = 0, number = 0, enrolTerminal = 0, verify = 0, inOut = 0, y = 0, mo = 0, d = 0,
        h = 0, mi = 0;
    QVERIFY(m_zk->NextLogRecordNumeric(2, terminal, number, enrolTerminal, verify, inOut, y, mo, d,
                                       h, mi));
    QCOMPARE(number, 7);
    QVERIFY(!m_zk->NextLogRecordNumeric(2, terminal, number, enrolTerminal, verify, inOut, y, mo, d,
                                        h, mi));
    // The record skipped is kept with its text, from which the caller can still tell whose it was.
    const QList<RefusedRecord> refused = m_zk->takeRefusedRecords();
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused.first().text.contains(u"\"user\":\"A12\""_s));
    // Clears both records, the refused one too; the next read finds nothing.
    QVERIFY(m_zk->ClearLog(2));
    QVERIFY(m_zk->ReadLogToBuffer(2));
    QVERIFY(!m_zk->NextLogRecordNumeric(2, terminal, number, enrolTerminal, verify, inOut, y, mo, d,
                                        h, mi));
}

void TestZkTerminal::numericRecords()
{
    QFETCH(QString, user);
    QFETCH(int, month);
    QFETCH(int, expectedUser);
    QVERIFY(present({user, 4, 1, 2026, month, 30, 8, 15, 42, 0}));
    QVERIFY(m_zk->ReadLogToBuffer(2));
    int terminal = 0, number = 0, enrolTerminal = 0, verify = 0, inOut = 0, y = 0, mo = 0, d = 0,
        h = 0, mi = 0;
    QVERIFY(m_zk->NextLogRecordNumeric(2, terminal, number, enrolTerminal, verify, inOut, y, mo, d,
                                       h, mi));
    // The record presented above names no terminal, so the number passed in the call is filled in.
    QCOMPARE(terminal, 2); // the machine number asked with

    // A record that reports a terminal number of its own.
    PresentRequest own = presentOf({user, 4, 1, 2026, month, 30, 8, 15, 42, 0});
    own.terminal = 7;
    QVERIFY(m_host.present(0, own));
    QVERIFY(m_zk->ReadLogToBuffer(2));
    // The log was not cleared, so this read gives the first record again and then the new one. Two
    // steps leave the values of the second, with terminal 7.
    for (int i = 0; i < 2; ++i)
        QVERIFY(m_zk->NextLogRecordNumeric(2, terminal, number, enrolTerminal, verify, inOut, y, mo,
                                           d, h, mi));
    QCOMPARE(terminal, 7);
    QVERIFY(m_zk->ClearLog(2));
    QVERIFY(m_zk->ReadLogToBuffer(2));
    // Must fail without changing its out values: the comparisons below still expect those of the
    // last record handed out.
    QVERIFY(!m_zk->NextLogRecordNumeric(2, terminal, number, enrolTerminal, verify, inOut, y, mo, d,
                                        h, mi));
    QCOMPARE(number, expectedUser);
    QCOMPARE(verify, 4);
    QCOMPARE(inOut, 1);
    // Seconds and work code have no place in the numeric call, so the 42 seconds presented are not
    // compared.
    QCOMPARE(QList<int>({y, mo, d, h, mi}), QList<int>({2026, month, 30, 8, 15}));
}

void TestZkTerminal::recordsCarryRisingSerials()
{
    const auto readSerials = [this] {
        QList<qint64> serials;
        Record r;
        if (!m_zk->ReadLogToBuffer(1))
            return serials;
        while (m_zk->NextLogRecord(1, r.user, r.verify, r.inOut, r.year, r.month, r.day, r.hour,
                                   r.minute, r.second, r.work))
            serials.append(m_zk->lastRecordSerial());
        return serials;
    };
    const Record same{u"12"_s, 1, 0, 2026, 1, 31, 8, 15, 59, 0};
    QVERIFY(present(same));
    QVERIFY(present(same));
    const QList<qint64> first = readSerials();
    QCOMPARE(first.size(), 2);
    QVERIFY(first[0] > 0 && first[1] > first[0]);
    QVERIFY(m_zk->ClearLog(1));
    // Kept in the state file: a restarted terminal goes on from there, never giving one again.
    m_zk.reset();
    m_host.stop();
    QString error;
    QVERIFY2(m_host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}},
                          m_dir->filePath(u"state.json"_s), &error),
             qPrintable(error));
    m_zk = std::make_unique<NetworkZkTerminal>();
    QVERIFY(m_zk->ConnectNetwork(u"127.0.0.1"_s, m_host.port()));
    QVERIFY(present(same));
    const QList<qint64> next = readSerials();
    QCOMPARE(next.size(), 1);
    QVERIFY(next[0] > first[1]);
    // A terminal of old numbers nothing.
    EmulatorFaults faults;
    faults.noSerials = true;
    m_host.setFaults(0, faults);
    QCOMPARE(readSerials(), QList<qint64>{0});
}

void TestZkTerminal::recordSerialIsReadStrictly_data()
{
    QTest::addColumn<QJsonValue>("serial");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << true << qint64(0);
    QTest::newRow("given") << QJsonValue(7) << true << qint64(7);
    QTest::newRow("beyond 32 bits") << QJsonValue(qint64(1) << 40) << true << (qint64(1) << 40);
    QTest::newRow("zero") << QJsonValue(0) << false << qint64(0);
    QTest::newRow("negative") << QJsonValue(-3) << false << qint64(0);
    QTest::newRow("fraction") << QJsonValue(1.5) << false << qint64(0);
    QTest::newRow("text") << QJsonValue(u"7"_s) << false << qint64(0);
}

void TestZkTerminal::recordSerialIsReadStrictly()
{
    QFETCH(QJsonValue, serial);
    QFETCH(bool, readable);
    QJsonObject raw{{u"user"_s, u"12"_s}, {u"verify"_s, 1},   {u"inout"_s, 0},
                    {u"work"_s, 0},       {u"terminal"_s, 1}, {u"enrolTerminal"_s, 1},
                    {u"year"_s, 2026},    {u"month"_s, 1},    {u"day"_s, 2},
                    {u"hour"_s, 3},       {u"minute"_s, 4},   {u"second"_s, 5}};
    if (!serial.isUndefined())
        raw.insert(u"serial"_s, serial);
    PresentRequest request;
    request.raw = raw;
    QVERIFY(m_host.present(0, request));
    QVERIFY(m_zk->ReadLogToBuffer(1));
    Record r;
    QCOMPARE(m_zk->NextLogRecord(1, r.user, r.verify, r.inOut, r.year, r.month, r.day, r.hour,
                                 r.minute, r.second, r.work),
             readable);
    QCOMPARE(m_zk->takeRefusedRecords().size(), readable ? 0 : 1);
    if (readable)
        QTEST(m_zk->lastRecordSerial(), "expected");
}

// Clearing reaches as far as the last read and no further: users 1 and 2 leave the log but stay in
// the buffer, user 3 stays in the log.
void TestZkTerminal::clearLogKeepsBufferAndLaterRecords()
{
    QVERIFY(present({u"1"_s, 1, 0, 2026, 5, 5, 9, 0, 0, 0}));
    QVERIFY(present({u"2"_s, 1, 0, 2026, 5, 5, 9, 0, 1, 0}));
    QVERIFY(m_zk->ReadLogToBuffer(1));
    // Presented after the read: not in this buffer, and must not be cleared unread.
    QVERIFY(present({u"3"_s, 1, 0, 2026, 5, 5, 9, 0, 2, 0}));
    QVERIFY(m_zk->ClearLog(1));

    QStringList fetched;
    Record r;
    // Runs after ClearLog(), so these records can come only from the client's buffer.
    while (m_zk->NextLogRecord(1, r.user, r.verify, r.inOut, r.year, r.month, r.day, r.hour,
                               r.minute, r.second, r.work))
        fetched.append(r.user);
    QCOMPARE(fetched, QStringList({u"1"_s, u"2"_s}));

    QVERIFY(m_zk->ReadLogToBuffer(1));
    QVERIFY(m_zk->NextLogRecord(1, r.user, r.verify, r.inOut, r.year, r.month, r.day, r.hour,
                                r.minute, r.second, r.work));
    QCOMPARE(r.user, u"3"_s);
    QVERIFY(m_zk->ClearLog(1));
    QVERIFY(m_zk->ReadLogToBuffer(1));
    QVERIFY(!m_zk->NextLogRecord(1, r.user, r.verify, r.inOut, r.year, r.month, r.day, r.hour,
                                 r.minute, r.second, r.work));
}

// More records than one reply carries arrive whole and in order. A read bounded short of the
// log takes its oldest records, and the clearing leaves the others for the next read.
void TestZkTerminal::longLogIsReadWhole()
{
    // Without a state file: writing it after each of so many records would only slow the test.
    QVERIFY(m_host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    // User numbers run from 1 to 1234 and serve as sequence numbers, which lets readFrom() notice
    // a gap, a repeat or a swap.
    const int count = 1234;
    for (int i = 1; i <= count; ++i)
        QVERIFY(present({QString::number(i), 1, 0, 2026, 1, 1, 0, 0, 0, 0}));
    // Empties the buffer and returns how many records it held, or -1 at the first one out of
    // sequence. Starting at 1 with 1234 records, expected ends at 1235 and the result is 1234.
    const auto readFrom = [](NetworkZkTerminal &zk, int first) {
        Record r;
        int expected = first;
        while (zk.NextLogRecord(1, r.user, r.verify, r.inOut, r.year, r.month, r.day, r.hour,
                                r.minute, r.second, r.work)) {
            if (r.user != QString::number(expected))
                return -1;
            ++expected;
        }
        return expected - first;
    };
    TerminalTimeouts whole;
    // Raises the bound to the length of the log, so a single read has to fetch all of it.
    whole.logRecordsPerRead = count;
    NetworkZkTerminal wholeLog(whole);
    QVERIFY(wholeLog.ConnectNetwork(u"127.0.0.1"_s, m_host.port()));
    QVERIFY(wholeLog.ReadLogToBuffer(1));
    QCOMPARE(readFrom(wholeLog, 1), count);

    // The default bound. The last comparison wants two full reads, so it must not exceed 617, half
    // of the 1234 records.
    const int perRead = TerminalTimeouts().logRecordsPerRead;
    // The host was started again above, so the client from init() needs a new connection to the
    // present port.
    QVERIFY(m_zk->ConnectNetwork(u"127.0.0.1"_s, m_host.port()));
    QVERIFY(m_zk->ReadLogToBuffer(1));
    QCOMPARE(readFrom(*m_zk, 1), perRead);
    QVERIFY(m_zk->ClearLog(1));
    QVERIFY(m_zk->ReadLogToBuffer(1));
    // The first read was cleared, so this one begins right after it. With a bound of 500 it would
    // cover users 501 to 1000.
    QCOMPARE(readFrom(*m_zk, perRead + 1), perRead);
}

void TestZkTerminal::feedbackIsRecorded()
{
    QVERIFY(m_zk->SignalState(3, 0));
    QVERIFY(m_zk->SignalCode(0));
    QVERIFY(m_zk->SignalState(3, 1));
    QVERIFY(m_zk->SignalExtra(5000));
    QVERIFY(m_zk->SignalState(3, 0));
    QVERIFY(m_zk->SignalCode(2));
    // Six calls make two lines: the four up to SignalExtra(5000) are listed as opened, the two
    // after it, without a SignalExtra, as shut. Within a line the calls keep their order.
    QCOMPARE(m_host.signalLines(),
             QStringList(
                 {u"opened SignalState(3,0) SignalCode(0) SignalState(3,1) SignalExtra(5000)"_s,
                  u"shut SignalState(3,0) SignalCode(2)"_s}));
}

void TestZkTerminal::callsWithoutConnection()
{
    // Undoes the connection made by init(); the same object connects again further down.
    m_zk->Disconnect();
    // Called before connecting on the settings screen; there is nothing to prepare.
    QVERIFY(m_zk->PreConnect(4370, -1));
    QVERIFY(!m_zk->ReadLogToBuffer(1));
    int code = 0;
    m_zk->ReadLastError(code);
    QCOMPARE(code, int(TerminalError::NotConnected));
    QVERIFY(!m_zk->lastErrorText().isEmpty());
    QVERIFY(!m_zk->SignalState(1, 0));
    QVERIFY(m_zk->ConnectNetwork(u"127.0.0.1"_s, m_host.port()));
    QVERIFY(m_zk->AfterConnect(1, 5, 0));
    // The NotConnected error from before must not linger once calls succeed again.
    m_zk->ReadLastError(code);
    QCOMPARE(code, 0);
}

QTEST_GUILESS_MAIN(TestZkTerminal)
#include "tst_zkterminal.moc"
