#include "AppSettings.h"
#include "DataModule.h"
#include "FixedClock.h"
#include "GatewayServer.h"
#include "InsideNowModel.h"
#include "MessagingFixture.h"
#include "OverstayAlert.h"
#include "StandInMailProgram.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kPatientMs = 60000;
const QDate day(2024, 3, 7);

QDateTime at(const QString &time)
{
    return QDateTime(day, QTime::fromString(time, u"HH:mm:ss"_s));
}

} // namespace

class TestInsideNow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsThoseWhoseLatestPassageIsAnAllowedEntry_data();
    void listsThoseWhoseLatestPassageIsAnAllowedEntry();
    void smsOncePerVisitAlsoAfterARestart();
    void nothingSentUntilSwitchedOn_data();
    void nothingSentUntilSwitchedOn();
    void mailHandedOverToTheMailProgram();

private:
    // "1 G+ 09:00:00" an allowed entry of person 1, "G-" a refused one, "C" an exit; a fourth
    // field "-1" puts it on the day before. Numbered in the order given.
    void addPassages(const QStringList &passages);
    void addPassage(const QString &spec);
    QStringList listed(const InsideNowModel &model) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    int m_next = 1;
};

void TestInsideNow::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    m_next = 1;
}

void TestInsideNow::cleanup()
{
    m_dm.reset();
    m_db.reset();
}

void TestInsideNow::addPassage(const QString &spec)
{
    const QStringList f = spec.split(u' ');
    const bool entry = f.at(1).startsWith(u'G');
    const QDate date = day.addDays(f.value(3).toInt());
    const QTime time = QTime::fromString(f.at(2), u"HH:mm:ss"_s);
    const QString verdict = f.at(1) == u"G+"_s ? u"Giriş İzni Verildi Teşekkürler"_s
                            : entry            ? u"Giriş Reddedildi"_s
                                               : u"Çıkış İzni Verildi Teşekkürler"_s;
    QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA, "
                       "ILGILIKISIKOD, ILGILIKISIAD, TUR1, GELISSAAT, CIKISSAAT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, 'Kat 1', ?, ?)"_s,
                       {m_next++, date, date, entry ? u"Giriş"_s : u"Çıkış"_s, verdict, f.at(0),
                        u"Kişi "_s + f.at(0),
                        entry ? QVariant(time) : QVariant(QMetaType(QMetaType::QTime)),
                        entry ? QVariant(QMetaType(QMetaType::QTime)) : QVariant(time)}));
}

void TestInsideNow::addPassages(const QStringList &passages)
{
    for (const QString &spec : passages)
        addPassage(spec);
}

QStringList TestInsideNow::listed(const InsideNowModel &model) const
{
    QStringList out;
    for (const InsideNow::Visit &v : model.visits())
        out << u"%1:%2%3"_s.arg(v.person).arg(v.minutesInside).arg(v.overstay ? u"!"_s : QString());
    return out;
}

void TestInsideNow::listsThoseWhoseLatestPassageIsAnAllowedEntry_data()
{
    QTest::addColumn<QStringList>("passages");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("overstayMinutes");
    QTest::addColumn<QStringList>("inside");

    QTest::newRow("entry only") << QStringList{u"1 G+ 09:00:00"_s} << u"09:25:30"_s << QString()
                                << QStringList{u"1:25"_s};
    QTest::newRow("entry and exit") << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:07:00"_s}
                                    << u"09:30:00"_s << QString() << QStringList{};
    QTest::newRow("second visit counts from its own entry")
        << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:07:00"_s, u"1 G+ 10:00:00"_s} << u"10:05:59"_s
        << QString() << QStringList{u"1:5"_s};
    QTest::newRow("refused entry stays outside")
        << QStringList{u"1 G- 09:00:00"_s} << u"09:30:00"_s << QString() << QStringList{};
    QTest::newRow("refusal after an entry") << QStringList{u"1 G+ 09:00:00"_s, u"1 G- 09:20:00"_s}
                                            << u"09:30:00"_s << QString() << QStringList{};
    QTest::newRow("yesterday's entry")
        << QStringList{u"1 G+ 23:50:00 -1"_s} << u"00:10:00"_s << QString() << QStringList{};
    // Typed in afterwards: the higher number is not the later passage.
    QTest::newRow("earlier entry typed in after the exit")
        << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:10:00"_s, u"1 G+ 08:00:00"_s} << u"09:30:00"_s
        << QString() << QStringList{};
    QTest::newRow("several persons, longest inside first")
        << QStringList{u"2 G+ 09:10:00"_s, u"1 G+ 09:00:00"_s, u"3 G+ 09:05:00"_s, u"3 C 09:06:00"_s}
        << u"09:30:00"_s << QString() << QStringList{u"1:30"_s, u"2:20"_s};
    QTest::newRow("entry stamped after now")
        << QStringList{u"1 G+ 10:00:00"_s} << u"09:59:00"_s << QString() << QStringList{u"1:0"_s};
    QTest::newRow("overstay is longer than the limit")
        << QStringList{u"1 G+ 09:00:00"_s, u"2 G+ 09:09:59"_s, u"3 G+ 09:10:00"_s} << u"09:30:00"_s
        << u"20"_s << QStringList{u"1:30!"_s, u"2:20!"_s, u"3:20"_s};
    QTest::newRow("overstay off by default")
        << QStringList{u"1 G+ 06:00:00"_s} << u"09:30:00"_s << QString() << QStringList{u"1:210"_s};
    QTest::newRow("overstay of 0 is off")
        << QStringList{u"1 G+ 06:00:00"_s} << u"09:30:00"_s << u"0"_s << QStringList{u"1:210"_s};
}

void TestInsideNow::listsThoseWhoseLatestPassageIsAnAllowedEntry()
{
    QFETCH(QStringList, passages);
    QFETCH(QString, now);
    QFETCH(QString, overstayMinutes);
    QFETCH(QStringList, inside);
    addPassages(passages);
    if (!overstayMinutes.isNull())
        m_db->settings().setValue(u"OverstayMinutes"_s, overstayMinutes);
    FixedClock clock(at(now));
    InsideNowModel model(*m_dm, clock);
    QSignalSpy refreshed(&model, &InsideNowModel::refreshed);
    QVERIFY2(model.refresh(), qPrintable(model.errorText()));
    QCOMPARE(listed(model), inside);
    QCOMPARE(refreshed.value(0).value(0).toInt(), inside.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool marked
            = model.data(model.index(row, InsideNowModel::Name), Qt::BackgroundRole).isValid();
        QCOMPARE(marked, inside.at(row).endsWith(u'!'));
    }
}

void TestInsideNow::smsOncePerVisitAlsoAfterARestart()
{
    GatewayServer gateway;
    AppSettings &settings = m_db->settings();
    settings.setValue(u"SmsGatewayUrl"_s, gateway.address());
    settings.setValue(u"OverstayMinutes"_s, u"20"_s);
    settings.setValue(u"OverstaySmsTo"_s, u"05321112233"_s);
    QVERIFY(settings.sync());
    QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"velindo"_s, u"gizli"_s, u"77"_s));
    addPassage(u"1 G+ 09:00:00"_s);

    FixedClock clock(at(u"09:15:00"_s));
    auto model = std::make_unique<InsideNowModel>(*m_dm, clock);
    QVERIFY(model->refresh());
    clock.set(at(u"09:25:00"_s));
    QSignalSpy finished(&model->alert(), &OverstayAlert::smsFinished);
    QVERIFY(model->refresh());
    QVERIFY(finished.wait(kPatientMs));
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QCOMPARE(gateway.requests().size(), 1);
    const QString body = QString::fromUtf8(gateway.requests().at(0).body);
    QVERIFY2(body.contains(u"05321112233"_s) && body.contains(u"Kişi 1"_s)
                 && body.contains(u"09:00"_s),
             qPrintable(body));

    // Later checks and a restart of the program do not tell the same visit again; the
    // person's next visit is told once more.
    clock.set(at(u"09:40:00"_s));
    QVERIFY(model->refresh());
    model.reset();
    AppSettings restartedSettings(m_db->settingsFile());
    DataModule restarted(restartedSettings);
    QString error;
    QVERIFY2(restarted.open(&error), qPrintable(error));
    InsideNowModel again(restarted, clock);
    QSignalSpy againFinished(&again.alert(), &OverstayAlert::smsFinished);
    QVERIFY(again.refresh());
    addPassages({u"1 C 09:45:00"_s, u"1 G+ 10:00:00"_s});
    clock.set(at(u"10:30:00"_s));
    QVERIFY(again.refresh());
    QVERIFY(againFinished.wait(kPatientMs));
    QCOMPARE(againFinished.size(), 1);
    QCOMPARE(againFinished.at(0).at(0).toLongLong(), 3);
    QCOMPARE(gateway.requests().size(), 2);
    QVERIFY(QString::fromUtf8(gateway.requests().at(1).body).contains(u"10:00"_s));
}

void TestInsideNow::nothingSentUntilSwitchedOn_data()
{
    QTest::addColumn<QString>("overstayMinutes");
    QTest::addColumn<QString>("smsTo");
    QTest::newRow("no limit") << QString() << u"05321112233"_s;
    QTest::newRow("limit without an address") << u"20"_s << QString();
}

void TestInsideNow::nothingSentUntilSwitchedOn()
{
    QFETCH(QString, overstayMinutes);
    QFETCH(QString, smsTo);
    GatewayServer gateway;
    AppSettings &settings = m_db->settings();
    settings.setValue(u"SmsGatewayUrl"_s, gateway.address());
    settings.setValue(u"OverstayMinutes"_s, overstayMinutes);
    settings.setValue(u"OverstaySmsTo"_s, smsTo);
    QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"velindo"_s, u"gizli"_s, u"77"_s));
    addPassage(u"1 G+ 09:00:00"_s);
    FixedClock clock(at(u"11:00:00"_s));
    InsideNowModel model(*m_dm, clock);
    QSignalSpy finished(&model.alert(), &OverstayAlert::smsFinished);
    QVERIFY(model.refresh());

    // Switched on afterwards, only a visit that overstays from then on is told: had the first
    // refresh sent anything, its request would be the server's first.
    settings.setValue(u"OverstayMinutes"_s, u"20"_s);
    settings.setValue(u"OverstaySmsTo"_s, u"05449998877"_s);
    addPassages({u"1 C 11:00:00"_s, u"2 G+ 11:00:00"_s});
    clock.set(at(u"11:30:00"_s));
    QVERIFY(model.refresh());
    QVERIFY(finished.wait(kPatientMs));
    QCOMPARE(gateway.requests().size(), 1);
    const QString body = QString::fromUtf8(gateway.requests().at(0).body);
    QVERIFY2(body.contains(u"Kişi 2"_s) && body.contains(u"05449998877"_s), qPrintable(body));
}

void TestInsideNow::mailHandedOverToTheMailProgram()
{
    StandInMailProgram mailProgram;
    AppSettings &settings = m_db->settings();
    settings.setValue(u"OverstayMinutes"_s, u"20"_s);
    settings.setValue(u"OverstayMailTo"_s, u"amir@example.com"_s);
    addPassage(u"1 G+ 09:00:00"_s);
    FixedClock clock(at(u"09:45:00"_s));
    InsideNowModel model(*m_dm, clock);
    QVERIFY(model.refresh());
    const QString arguments = mailProgram.arguments().join(u'\n');
    QVERIFY2(arguments.contains(u"amir%40example.com"_s)
                 || arguments.contains(u"amir@example.com"_s),
             qPrintable(arguments));
    QVERIFY2(arguments.contains(u"Kişi 1"_s) && arguments.contains(u"45 dakikadır"_s),
             qPrintable(arguments));
}

QTEST_GUILESS_MAIN(TestInsideNow)
#include "tst_insidenow.moc"
