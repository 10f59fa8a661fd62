// The window's log: the journal under systemd, else velindo.log of bounded size, never a secret.

#include "EventLog.h"
#include "RotatingLogFile.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Standard error sent to a file for as long as it lives, as systemd sends it to the journal's
// stream.
class StderrToFile
{
public:
    explicit StderrToFile(const QString &path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC,
                              0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // "device:inode", as JOURNAL_STREAM names the stream it connected.
    static QByteArray streamOf(int fd)
    {
        struct stat st = {};
        ::fstat(fd, &st);
        return QByteArray::number(qulonglong(st.st_dev)) + ':'
               + QByteArray::number(qulonglong(st.st_ino));
    }

private:
    int m_saved = -1;
};

} // namespace

class TestEventLog : public QObject
{
    Q_OBJECT
private slots:
    void rotatesAtItsBound_data();
    void rotatesAtItsBound();
    void cutsARunawayLine();
    void holdsNoSecret_data();
    void holdsNoSecret();
    void journalUnderSystemd_data();
    void journalUnderSystemd();
};

void TestEventLog::rotatesAtItsBound_data()
{
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<int>("files");
    QTest::newRow("the window's: 1 MB in three files") << qint64(1 << 20) << 3;
    QTest::newRow("2 KB in two files") << qint64(2048) << 2;
}

void TestEventLog::rotatesAtItsBound()
{
    QFETCH(qint64, fileBytes);
    QFETCH(int, files);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"velindo.log"_s);
    RotatingLogFile log(path, {fileBytes, files});
    // Numbered lines of passages' length, until the bound has been passed four times over.
    const QString filler(100, u'ş');
    int written = 0;
    for (qint64 total = 0; total < 4 * fileBytes * files; total += 100 * 2 + 12)
        QVERIFY(log.append(u"%1 %2"_s.arg(++written, 9, 10, QChar(u'0')).arg(filler)));

    const auto numbered = [&](int n) { return n == 0 ? path : u"%1.%2"_s.arg(path).arg(n); };
    QVERIFY2(!QFileInfo::exists(numbered(files)), qPrintable(numbered(files)));
    int expected = written;
    // From the newest file back, each holds the lines just before the next one's, none over
    // the bound.
    for (int n = 0; n < files; ++n) {
        QVERIFY2(QFileInfo(numbered(n)).size() <= fileBytes, qPrintable(numbered(n)));
        QVERIFY2(QFileInfo(numbered(n)).size() > fileBytes / 2, qPrintable(numbered(n)));
        const QStringList lines = fileText(numbered(n)).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        for (auto line = lines.crbegin(); line != lines.crend(); ++line)
            QCOMPARE(line->left(9).toInt(), expected--);
    }
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

void TestEventLog::cutsARunawayLine()
{
    QTemporaryDir dir;
    RotatingLogFile log(dir.filePath(u"velindo.log"_s), {});
    QVERIFY(log.append(QString(100000, u'ğ')));
    QVERIFY(log.append(u"sonraki"_s));
    const QString text = fileText(log.path());
    QVERIFY(text.size() < RotatingLogFile::kMaxLineBytes);
    QVERIFY2(text.endsWith(u"…\nsonraki\n"_s), qPrintable(text.right(40)));
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
}

void TestEventLog::holdsNoSecret_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("line"); // what a fault could say, {} for the secret
    QTest::newRow("server password")
        << u"Gizli-Sunucu-7"_s << u"Veritabanına bağlanılamadı: SYSDBA/{} reddedildi"_s;
    QTest::newRow("SMS account password")
        << u"SmsHesap#42"_s << u"SMS gönderilemedi: <PASSWORD>{}</PASSWORD>"_s;
    QTest::newRow("password in the gateway's address")
        << u"GecitSifre9"_s << u"SMS geçidine ulaşılamadı: http://sms:{}@127.0.0.1:9/httppost"_s;
    QTest::newRow("e-mail password") << u"Posta.Sifre.3"_s << u"E-posta gönderilemedi ({})"_s;
    QTest::newRow("built-in module password")
        << u"35723572"_s << u"Modül şifresi yanlış yazıldı: {}"_s;
}

void TestEventLog::holdsNoSecret()
{
    QFETCH(QString, secret);
    QFETCH(QString, line);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    t.settings().setValue(u"ServerPassword"_s, u"Gizli-Sunucu-7"_s);
    t.settings().setValue(u"SmsGatewayUrl"_s, u"http://sms:GecitSifre9@127.0.0.1:9"_s);
    QVERIFY(t.exec(u"INSERT INTO SMSCONNECT (SIRA, KULLANICI, SIFRE) VALUES (1, 'velindo', "
                   "'SmsHesap#42')"_s));
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, FAX) VALUES (1, 'VELİNDO', "
                   "'Posta.Sifre.3')"_s));

    const QString path = t.folder() + u"/velindo.log"_s;
    EventLog log(EventLog::Target::File, path, EventLog::knownSecrets(t.settings(), t.db()));
    const QString text = QString(line).replace(u"{}"_s, secret);
    log.write(4, text);
    log.write(3, u"Birinci satır\n"_s + text);
    const QString written = fileText(path);
    QVERIFY2(!written.contains(secret), qPrintable(written));
    QCOMPARE(written.count(QString(line).replace(u"{}"_s, u"***"_s)), 2);
    QVERIFY2(written.contains(u" <3>Birinci satır "_s), qPrintable(written));
}

void TestEventLog::journalUnderSystemd_data()
{
    QTest::addColumn<QString>("stream"); // JOURNAL_STREAM: "stderr", "other" or unset
    QTest::addColumn<bool>("journal");
    QTest::newRow("JOURNAL_STREAM names standard error") << u"stderr"_s << true;
    QTest::newRow("inherited, standard error elsewhere") << u"other"_s << false;
    QTest::newRow("not under systemd") << QString() << false;
}

void TestEventLog::journalUnderSystemd()
{
    QFETCH(QString, stream);
    QFETCH(bool, journal);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QString errPath = t.folder() + u"/stderr.txt"_s;
    const QString otherPath = t.folder() + u"/baska.txt"_s;
    QFile other(otherPath);
    QVERIFY(other.open(QIODevice::WriteOnly));
    {
        StderrToFile redirected(errPath);
        if (stream == u"stderr"_s)
            qputenv("JOURNAL_STREAM", StderrToFile::streamOf(STDERR_FILENO));
        else if (stream == u"other"_s)
            qputenv("JOURNAL_STREAM", StderrToFile::streamOf(other.handle()));
        else
            qunsetenv("JOURNAL_STREAM");
        const auto log = EventLog::forWindow(t.settings(), t.db());
        log->write(4, u"1. terminal (ZKSOFTWARE): Bağlantı Yok"_s);
        qunsetenv("JOURNAL_STREAM");
    }
    const QString logFile = fileText(t.folder() + u"/velindo.log"_s);
    const QString onStderr = fileText(errPath);
    const QString line = u"<4>1. terminal (ZKSOFTWARE): Bağlantı Yok\n"_s;
    if (journal) {
        QCOMPARE(onStderr, line);
        QVERIFY2(logFile.isEmpty(), qPrintable(logFile));
    } else {
        QVERIFY2(onStderr.isEmpty(), qPrintable(onStderr));
        QVERIFY2(logFile.endsWith(u' ' + line), qPrintable(logFile));
    }
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
