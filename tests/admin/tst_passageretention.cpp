/*
 * Checks that PassageRetention deletes old passages only when every condition for it is met. Each
 * test starts with five passages around the cut-off, a retention of six months and a clock that
 * stands still, so the first kept day and the backup's file name are known beforehand. One test
 * covers the date arithmetic alone, one a full run with its backup, and one spoils a single
 * condition per row and expects -1 and five untouched passages. Answers to the password box and
 * the question are queued before run() is called.
 */
#include "DataModule.h"
#include "FixedClock.h"
#include "PassageRetention.h"
#include "ScriptedDialogs.h"
#include "SoundDatabaseCopy.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Old passages go only behind the password and a backup made just before, and nothing else goes.
class TestPassageRetention : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstKeptDay_data();
    void firstKeptDay();
    void removesOnlyOldPassagesAfterABackup();
    void nothingGoesWithoutEverything_data();
    void nothingGoesWithoutEverything();

private:
    int passages() { return m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(); }

    // TEL3 holds 30 characters: the backup folder lives in a folder with a short name.
    std::unique_ptr<QTemporaryDir> m_short;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    // Both expected values come from this moment: six months back is 21.06.2026, and the backup is
    // named with 20261221-063005.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 21), QTime(6, 30, 5))};
};

// The institution row, the passages and the setting are in place before the DataModule is opened.
// TEL3 points at the temporary folder itself, so no subfolder has to be created.
void TestPassageRetention::init()
{
    m_short = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/pr-XXXXXX"_s);
    QVERIFY(m_short->isValid());
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(
        m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL3) VALUES (1, ?)"_s, {m_short->path()}));
    // Before, on and after the first kept day of six months, and one without a date.
    const QVariant dates[] = {QDate(2025, 1, 1), QDate(2026, 6, 20), QDate(2026, 6, 21),
                              QDate(2026, 12, 21), QVariant(QMetaType::fromType<QDate>())};
    // Numbers follow the order of the dates: 1 and 2 lie before the first kept day, 3 falls on it,
    // 4 is today and 5 has no date.
    int sira = 0;
    for (const QVariant &date : dates)
        QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH) VALUES (?, ?)"_s, {++sira, date}));
    m_db->settings().setValue(u"RetainPassageMonths"_s, 6);
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    m_dm->session().activeInstitutionCode = u"1"_s;
    m_dialogs.clear();
}

// The module goes first, since it still holds a connection to the database that is removed next.
void TestPassageRetention::cleanup()
{
    m_dm.reset();
    m_db.reset();
    m_short.reset();
}

// Rows that switch retention off expect 0 months and carry no dates, because the day is not
// computed for them.
void TestPassageRetention::firstKeptDay_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("firstKept");
    QTest::newRow("six months") << u"6"_s << 6 << QDate(2026, 12, 21) << QDate(2026, 6, 21);
    // February 2026 has no 31st, so the day is cut back to the 28th. The blanks around the 1 must
    // not turn the setting off.
    QTest::newRow("end of a longer month")
        << u" 1 "_s << 1 << QDate(2026, 3, 31) << QDate(2026, 2, 28);
    // Twelve of the thirteen months lead to January 2025, the last one to December 2024.
    QTest::newRow("across a year") << u"13"_s << 13 << QDate(2026, 1, 15) << QDate(2024, 12, 15);
    QTest::newRow("zero is off") << u"0"_s << 0 << QDate() << QDate();
    QTest::newRow("negative is off") << u"-3"_s << 0 << QDate() << QDate();
    QTest::newRow("text is off") << u"altı"_s << 0 << QDate() << QDate();
    QTest::newRow("missing is off") << QString() << 0 << QDate() << QDate();
}

void TestPassageRetention::firstKeptDay()
{
    QFETCH(QString, setting);
    QFETCH(int, months);
    // A null string stands for the row without a setting and is stored as an invalid QVariant. An
    // empty text would be a different case.
    if (setting.isNull())
        m_db->settings().setValue(u"RetainPassageMonths"_s, QVariant());
    else
        m_db->settings().setValue(u"RetainPassageMonths"_s, setting);
    QCOMPARE(PassageRetention::months(m_db->settings()), months);
    QFETCH(QDate, today);
    // With 0 months there is no cut-off to ask for. QTEST compares the result with the firstKept
    // column of the current row.
    if (months > 0)
        QTEST(PassageRetention::firstKeptDay(today, months), "firstKept");
}

void TestPassageRetention::removesOnlyOldPassagesAfterABackup()
{
    m_dialogs.answerInput(u"35723572"_s);
    m_dialogs.answerYesNo(true);
    PassageRetention retention(*m_dm, m_dialogs, m_clock);
    // The return value is the number of deleted passages, here numbers 1 and 2.
    QCOMPARE(retention.run(), 2);
    // The inner query sorts, so that the joined list has a fixed order. Number 3 shows that the
    // cut-off day itself is kept, number 5 that a passage without a date is never taken for an old
    // one.
    QCOMPARE(m_db->scalar(u"SELECT LIST(SIRAKOD) FROM (SELECT SIRAKOD FROM ISLEM"
                          u" ORDER BY SIRAKOD)"_s)
                 .toString(),
             u"3,4,5"_s);
    QVERIFY2(m_dialogs.texts().last().startsWith(u"21.06.2026 tarihinden eski 2 geçiş kaydı"
                                                 u" silindi."_s),
             qPrintable(m_dialogs.texts().last()));
    // The copy holds all five rows: what was removed can still be found there.
    const QString backup = QDir(m_short->path()).filePath(u"DERNAMOYEDEK-20261221-063005.GDB"_s);
    QVERIFY(QFileInfo::exists(backup));
    QVERIFY(m_dialogs.texts().last().contains(QDir::toNativeSeparators(backup)));
    {
        // The clone takes over driver and login from the open connection, and only the file name
        // is changed to the backup. The block ends before removeDatabase() so that no handle or
        // query still uses the connection.
        QSqlDatabase copy = QSqlDatabase::cloneDatabase(m_dm->localDatabase(), u"copy"_s);
        copy.setDatabaseName(backup);
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM ISLEM"_s) && q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }
    QSqlDatabase::removeDatabase(u"copy"_s);

    // A second run finds nothing old and makes no second copy.
    m_dialogs.answerInput(u"35723572"_s);
    // Nothing to delete is 0 and not the -1 of a refused run. Only the password is queued this
    // time, as no question is expected.
    QCOMPARE(PassageRetention(*m_dm, m_dialogs, m_clock).run(), 0);
    QCOMPARE(QDir(m_short->path()).entryList(QDir::Files).size(), 1);
}

// The second column is a part of the expected message. It is empty for the declined question,
// where no particular text is demanded.
void TestPassageRetention::nothingGoesWithoutEverything_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("setting off") << u"off"_s << u"RetainPassageMonths ayarı kapalı"_s;
    QTest::newRow("wrong password") << u"password"_s << u"Şifre yanlış"_s;
    QTest::newRow("question declined") << u"declined"_s << QString();
    QTest::newRow("no backup folder") << u"folder"_s << u"Yedek alınamadı"_s;
    QTest::newRow("failing copy") << u"copy"_s << u"Yedek alınamadı"_s;
    QTest::newRow("backup file already there") << u"exists"_s << u"Yedek alınamadı"_s;
    QTest::newRow("connected to a host") << u"host"_s << u"ana makina"_s;
}

// Each row breaks one condition and leaves the others fulfilled, so a refusal can be traced to
// that one.
void TestPassageRetention::nothingGoesWithoutEverything()
{
    QFETCH(QString, fault);
    if (fault == u"off"_s)
        m_db->settings().setValue(u"RetainPassageMonths"_s, 0);
    if (fault == u"folder"_s)
        QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET TEL3 = NULL"_s));
    if (fault == u"exists"_s) {
        // Opening for writing creates an empty file under the very name the fixed clock will
        // produce. The backup must then fail instead of writing over it.
        QFile other(QDir(m_short->path()).filePath(u"DERNAMOYEDEK-20261221-063005.GDB"_s));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    if (fault == u"host"_s)
        m_dm->session().connectionMode = u"client"_s;
    m_dialogs.answerInput(fault == u"password"_s ? u"yanlış"_s : u"35723572"_s);
    m_dialogs.answerYesNo(fault != u"declined"_s);
    // Stays empty except in the row that needs a failing copy. That one sets an error text and
    // returns false, as a full disk would.
    DatabaseBackup::CopyStep copy;
    if (fault == u"copy"_s)
        copy = [](QSqlDatabase, const QString &, const QString &, QString *error) {
            *error = u"disk dolu"_s;
            return false;
        };
    PassageRetention retention(*m_dm, m_dialogs, m_clock, copy);
    QCOMPARE(retention.run(), -1);
    // The count is checked in the database as well, since a return value of -1 alone would not
    // show that no row was lost.
    QCOMPARE(passages(), 5);
    QFETCH(QString, said);
    if (!said.isEmpty()) {
        QVERIFY(!m_dialogs.texts().isEmpty());
        QVERIFY2(m_dialogs.texts().last().contains(said), qPrintable(m_dialogs.texts().join(u'|')));
        // Besides the reason, the message has to tell the user that no passage was deleted.
        QVERIFY(m_dialogs.texts().last().contains(u"hiçbir geçiş silinmedi"_s));
    }
}

QTEST_GUILESS_MAIN(TestPassageRetention)
#include "tst_passageretention.moc"
