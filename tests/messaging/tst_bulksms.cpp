#include "BulkSmsRun.h"
#include "GatewayServer.h"
#include "MessagingFixture.h"
#include "RecipientListModel.h"
#include "SmsGateway.h"
#include "SmsRecipients.h"

#include <QSignalSpy>

using MessagingFixture::Member;

namespace {
// Timeout for runs that should succeed, high enough that a slow machine does not turn a good
// answer into a failure.
constexpr int kPatientMs = 60000;

// Forty characters exceed the 30 that the list keeps of a text, so the cut shows in the result.
QString fortyLetters(QChar c)
{
    return QString(40, c);
}
} // namespace

class TestBulkSms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listHoldsEveryoneWithNameSurnameAndMobile();
    void failedRebuildKeepsTheList();
    void sendsOneRequestPerTickedRow_data();
    void sendsOneRequestPerTickedRow();
    void failingGatewayDoesNotStopTheRun_data();
    void failingGatewayDoesNotStopTheRun();
    void cancelEndsTheRunAndKeepsTheList();

private:
    // Runs the bulk send through a gateway at `address` and waits for its end.
    void run(SmsGateway &gateway, const QString &message, BulkSmsRun **out);
    QStringList sentNumbers(const GatewayServer &server);
    // Three members with numbers 1 to 3, all ticked on the list, and an account.
    bool listOfThree();

    std::unique_ptr<TestDatabase> m_db;
    QList<ProgressStep> m_steps;
    Progress m_progress{[this](const ProgressStep &step) { m_steps.append(step); }};
};

void TestBulkSms::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
}

void TestBulkSms::cleanup()
{
    m_db.reset();
    m_steps.clear();
    m_progress.reset();
}

void TestBulkSms::listHoldsEveryoneWithNameSurnameAndMobile()
{
    // Only 1, 3 and 7 qualify: 2 has a NULL number, 4 a blank one, 5 a NULL name and 6 a blank
    // surname. They are inserted as 3, 1, 7, so the list has to sort by member number and count
    // its own SIRA from 1.
    QVERIFY(MessagingFixture::addMembers(
        *m_db, {{u"3"_s, u"Ayşe"_s, u"Yılmaz"_s, u"0532 111 22 33"_s, {}, u"A Grubu"_s},
                {u"1"_s, u"Mehmet"_s, u"Demir"_s, u" 05321112233 "_s},
                {u"2"_s, u"Numarasız"_s, u"Kişi"_s, QString()},
                {u"4"_s, u"Boş"_s, u"Numara"_s, u"   "_s},
                {u"5"_s, QString(), u"Adsız"_s, u"555"_s},
                {u"6"_s, u"Soyadsız"_s, u"  "_s, u"555"_s},
                {u"7"_s,
                 fortyLetters(u'ş'),
                 fortyLetters(u'ğ'),
                 u"5"_s + QString(39, u'1'),
                 {},
                 fortyLetters(u'G')}}));
    // A list left from before is replaced, not added to.
    QVERIFY(m_db->exec(u"INSERT INTO TEMPSMS (SIRA, UYENO, SMS) VALUES (1, 'eski', 'True')"_s));

    QString error;
    QVERIFY2(SmsRecipients::rebuild(m_db->db(), &error), qPrintable(error));
    QList<SmsRecipients::Row> rows;
    QVERIFY(SmsRecipients::read(m_db->db(), &rows, &error));
    QStringList listed;
    for (const SmsRecipients::Row &row : std::as_const(rows))
        listed << u"%1 %2 %3 %4 %5 %6"_s.arg(row.sira)
                      .arg(row.uyeNo, row.ad, row.soyad, row.cepTel)
                      .arg(row.ticked);
    // The spaces around Mehmet's number are kept in the list, hence two blanks on either side of
    // it; sendsOneRequestPerTickedRow shows them gone from the request.
    QCOMPARE(listed, (QStringList{u"1 1 Mehmet Demir  05321112233  1"_s,
                                  u"2 3 Ayşe Yılmaz 0532 111 22 33 1"_s,
                                  u"3 7 %1 %2 %3 1"_s.arg(QString(30, u'ş'), QString(30, u'ğ'),
                                                          u"5"_s + QString(29, u'1'))}));
    QCOMPARE(m_db->scalar(u"SELECT GRUBU FROM TEMPSMS WHERE UYENO = '7'"_s).toString(),
             QString(30, u'G'));
    QCOMPARE(m_db->scalar(u"SELECT SMS FROM TEMPSMS WHERE SIRA = 1"_s).toString(), u"True"_s);

    // Unticking a row in the grid stores "False"; ticking again "True".
    RecipientListModel model(m_db->db());
    QVERIFY(model.reload(&error));
    QCOMPARE(model.rowCount(), 3);
    // Model rows count from 0 and SIRA from 1, so model row 1 is the list row with SIRA 2.
    QVERIFY(
        model.setData(model.index(1, RecipientListModel::Tick), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(m_db->scalar(u"SELECT SMS FROM TEMPSMS WHERE SIRA = 2"_s).toString(), u"False"_s);
    QCOMPARE(model.index(1, RecipientListModel::Tick).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QVERIFY(!model.setData(model.index(1, RecipientListModel::Ad), u"x"_s, Qt::EditRole));

    QVERIFY(SmsRecipients::clear(m_db->db(), &error));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TEMPSMS"_s).toInt(), 0);
}

void TestBulkSms::failedRebuildKeepsTheList()
{
    QVERIFY(MessagingFixture::addMembers(*m_db, {{u"1"_s, u"Ali"_s, u"Veli"_s, u"5"_s}}));
    QString error;
    QVERIFY(SmsRecipients::rebuild(m_db->db(), &error));
    // A person whose list number cannot be stored: the insert fails after the delete ran.
    QVERIFY(m_db->exec(u"ALTER TABLE TEMPSMS ADD ZORUNLU INTEGER NOT NULL"_s));
    QVERIFY(MessagingFixture::addMembers(*m_db, {{u"2"_s, u"Can"_s, u"Ak"_s, u"6"_s}}));
    QVERIFY(!SmsRecipients::rebuild(m_db->db(), &error));
    QVERIFY2(error.contains(u"liste değişmedi"_s), qPrintable(error));
    // The count tells the outcomes apart: 2 would be a rebuilt list, 0 a delete that stayed, and 1
    // is the old list still in place.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TEMPSMS"_s).toInt(), 1);
}

void TestBulkSms::run(SmsGateway &gateway, const QString &message, BulkSmsRun **out)
{
    auto *bulk = new BulkSmsRun(gateway, &gateway);
    QSignalSpy finished(bulk, &BulkSmsRun::finished);
    QString error;
    QVERIFY2(bulk->start(m_db->db(), message, m_progress, &error), qPrintable(error));
    QVERIFY(bulk->isRunning());
    QVERIFY(finished.wait(120000));
    QVERIFY(!bulk->isRunning());
    *out = bulk;
}

bool TestBulkSms::listOfThree()
{
    QString error;
    return MessagingFixture::addMembers(*m_db, {{u"1"_s, u"Ali"_s, u"Ak"_s, u"1"_s},
                                                {u"2"_s, u"Can"_s, u"Er"_s, u"2"_s},
                                                {u"3"_s, u"Ece"_s, u"Su"_s, u"3"_s}})
           && MessagingFixture::addAccount(*m_db, 1, u"abc"_s, u"gizli"_s, u"1"_s)
           && SmsRecipients::rebuild(m_db->db(), &error);
}

QStringList TestBulkSms::sentNumbers(const GatewayServer &server)
{
    QStringList numbers;
    for (const GatewayServer::Request &request : server.requests()) {
        // 8 is the length of the opening tag: with the tag at position p and the number "1", the
        // text starts at p + 8 and is one character long.
        const qsizetype from = request.body.indexOf("<Number>") + 8;
        numbers << QString::fromUtf8(
            request.body.mid(from, request.body.indexOf("</Number>") - from));
    }
    return numbers;
}

void TestBulkSms::sendsOneRequestPerTickedRow_data()
{
    QTest::addColumn<bool>("account");
    QTest::addColumn<QList<int>>("unticked"); // list numbers
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QStringList>("sent");
    const QStringList all{u"0532 1"_s, u"0532 2"_s, u"0532 3"_s};
    QTest::newRow("every row ticked") << true << QList<int>{} << false << all;
    QTest::newRow("one unticked") << true << QList<int>{2} << false
                                  << QStringList{u"0532 1"_s, u"0532 3"_s};
    QTest::newRow("one ticked") << true << QList<int>{1, 3} << false << QStringList{u"0532 2"_s};
    QTest::newRow("none ticked") << true << QList<int>{1, 2, 3} << false << QStringList{};
    QTest::newRow("empty list") << true << QList<int>{} << true << QStringList{};
    // Without an account the run still starts and finishes, with a total of 0 and no failure,
    // though three rows are ticked.
    QTest::newRow("no account") << false << QList<int>{} << false << QStringList{};
}

void TestBulkSms::sendsOneRequestPerTickedRow()
{
    QFETCH(bool, account);
    QFETCH(QList<int>, unticked);
    QFETCH(bool, emptyList);
    QFETCH(QStringList, sent);

    QVERIFY(MessagingFixture::addMembers(*m_db, {{u"1"_s, u"Ali"_s, u"Ak"_s, u" 0532 1"_s},
                                                 {u"2"_s, u"Can"_s, u"Er"_s, u"0532 2 "_s},
                                                 {u"3"_s, u"Ece"_s, u"Su"_s, u"0532 3"_s}}));
    if (account) {
        // The first account by number is the one used.
        QVERIFY(MessagingFixture::addAccount(*m_db, 2, u"ikinci"_s, u"x"_s, u"9"_s));
        QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"abc"_s, u"gizli"_s, QString()));
    }
    QString error;
    QVERIFY(SmsRecipients::rebuild(m_db->db(), &error));
    for (int sira : unticked)
        QVERIFY(SmsRecipients::setTicked(m_db->db(), sira, false, &error));
    if (emptyList)
        QVERIFY(SmsRecipients::clear(m_db->db(), &error));

    GatewayServer server;
    SmsGateway gateway(SmsGateway::endpointFor(server.address()), kPatientMs);
    BulkSmsRun *bulk = nullptr;
    run(gateway, u"  Toplantı 10:00 & salon <B>  "_s, &bulk);
    QVERIFY(bulk);
    QCOMPARE(bulk->total(), sent.size());
    QCOMPARE(bulk->done(), sent.size());
    QCOMPARE(bulk->failed(), 0);
    QCOMPARE(server.requests().size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i)
        QCOMPARE(server.requests().at(i).body,
                 smsRequestBody({u"abc"_s, u"gizli"_s, QString()}, u"Toplantı 10:00 & salon <B>"_s,
                                sent.at(i)));
    // One step at the start and one per answer, in order, the last at the end.
    QCOMPARE(m_steps.size(), sent.size() + 1);
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        QCOMPARE(m_steps.at(i).done, i);
        QCOMPARE(m_steps.at(i).total, sent.size());
    }
    QCOMPARE(m_steps.last().text, u"Gönderilen: %1 / %1   Gönderilemeyen: 0"_s.arg(sent.size()));
}

void TestBulkSms::failingGatewayDoesNotStopTheRun_data()
{
    using B = GatewayServer::Behaviour;
    QTest::addColumn<B>("behaviour");
    QTest::addColumn<bool>("refused");
    QTest::newRow("unreachable") << B::Answer << true;
    QTest::newRow("never answers") << B::Silent << false;
    QTest::newRow("closes the connection") << B::Close << false;
}

void TestBulkSms::failingGatewayDoesNotStopTheRun()
{
    QFETCH(GatewayServer::Behaviour, behaviour);
    QFETCH(bool, refused);
    QVERIFY(listOfThree());
    QString error;

    GatewayServer server(behaviour);
    const QString address = refused ? refusedAddress() : server.address();
    // Long enough for the server to have read each request on a busy machine.
    SmsGateway gateway(SmsGateway::endpointFor(address), 1000);
    BulkSmsRun *bulk = nullptr;
    run(gateway, u"merhaba"_s, &bulk);
    QVERIFY(bulk);
    QCOMPARE(bulk->done(), 3);
    QCOMPARE(bulk->failed(), 3);
    QCOMPARE(sentNumbers(server), refused ? QStringList{} : (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

// A cancel while the gateway holds a request breaks that request off and sends nobody else;
// the list with its ticks stays for the next run.
void TestBulkSms::cancelEndsTheRunAndKeepsTheList()
{
    QVERIFY(listOfThree());
    QString error;
    QVERIFY(SmsRecipients::setTicked(m_db->db(), 2, false, &error));

    GatewayServer server(GatewayServer::Behaviour::Silent);
    SmsGateway gateway(SmsGateway::endpointFor(server.address()), kPatientMs);
    BulkSmsRun bulk(gateway);
    QSignalSpy finished(&bulk, &BulkSmsRun::finished);
    QVERIFY2(bulk.start(m_db->db(), u"merhaba"_s, m_progress, &error), qPrintable(error));
    QTRY_COMPARE(server.requests().size(), 1);
    m_progress.requestCancel();
    QVERIFY(finished.wait(10000));
    QVERIFY(!bulk.isRunning());
    QCOMPARE(bulk.done(), 1);
    QCOMPARE(bulk.failed(), 1);
    QCOMPARE(m_steps.last().text, u"Gönderilen: 1 / 2   Gönderilemeyen: 1"_s);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(m_db->scalar(u"SELECT LIST(SIRA || ':' || SMS, ' ') FROM (SELECT SIRA, SMS FROM"
                          " TEMPSMS ORDER BY SIRA)"_s)
                 .toString(),
             u"1:True 2:False 3:True"_s);
}

QTEST_GUILESS_MAIN(TestBulkSms)
#include "tst_bulksms.moc"
