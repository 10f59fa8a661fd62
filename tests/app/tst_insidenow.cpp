/*
 * Checks who counts as inside at a given moment, how long they have been there, and which
 * overstays are told by SMS or mail. Passages go straight into ISLEM and are read back through
 * InsideNowModel or InsideNow::Tracker with a chosen time, so minutes and limits do not depend on
 * the real clock. The tracker test holds an incremental refresh against a full InsideNow::read of
 * the same moment. The alert tests look at what reached the test gateway or mail program. Rows and
 * settings must be in place before the refresh that is meant to see them.
 */
#include "AppSettings.h"
#include "AuditTrail.h"
#include "DataModule.h"
#include "FixedClock.h"
#include "GatewayServer.h"
#include "InsideNow.h"
#include "InsideNowModel.h"
#include "MessagingFixture.h"
#include "OverstayAlert.h"
#include "StandInMailProgram.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Upper bound for a signal to arrive. QSignalSpy::wait returns as soon as it does, so a large
// value costs time only when a test fails.
constexpr int kPatientMs = 60000;
// The base day for the passages and clocks. One data row below spells the same date out in its SQL
// text, so the two have to change together.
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
    // QtTest runs init and cleanup around each data row too, so no row sees the passages or
    // settings of the one before.
    void init();
    void cleanup();
    void listsThoseWhoseLatestPassageIsAnAllowedEntry_data();
    void listsThoseWhoseLatestPassageIsAnAllowedEntry();
    void refreshOfNewRowsGivesWhatAWholeReadGives_data();
    void refreshOfNewRowsGivesWhatAWholeReadGives();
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

    // Declared before m_dm so that it is destroyed after it: the DataModule is opened on the
    // settings this object hands out.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    // The SIRAKOD of the next passage. The data rows rely on it starting at 1 and rising by one,
    // since their SQL names passages by number.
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

// The DataModule goes first, while the database and settings it was opened with still exist.
void TestInsideNow::cleanup()
{
    m_dm.reset();
    m_db.reset();
}

// Writes one passage row. A failed QVERIFY here marks the test as failed but returns from this
// helper alone, so the calling test carries on.
void TestInsideNow::addPassage(const QString &spec)
{
    const QStringList f = spec.split(u' ');
    const bool entry = f.at(1).startsWith(u'G');
    // value() gives an empty string when there is no fourth field, and that converts to 0, the
    // base day. With "1 G+ 23:50:00 -1" the date becomes 6 March.
    const QDate date = day.addDays(f.value(3).toInt());
    const QTime time = QTime::fromString(f.at(2), u"HH:mm:ss"_s);
    // The verdict text is what separates an allowed entry from a refused one; both carry the same
    // ISLEMTIPI. A code starting with G other than "G+" becomes a refusal, and anything else an
    // exit.
    const QString verdict = f.at(1) == u"G+"_s ? u"Giriş İzni Verildi Teşekkürler"_s
                            : entry            ? u"Giriş Reddedildi"_s
                                               : u"Çıkış İzni Verildi Teşekkürler"_s;
    // An entry fills GELISSAAT and an exit CIKISSAAT; the other column gets a typed null, so the
    // driver still knows that it is a time.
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

// Gives one string per visit in the model's own order, so comparing lists checks the sorting as
// well. A visit of person 1 that has lasted 30 minutes and overstays becomes "1:30!".
QStringList TestInsideNow::listed(const InsideNowModel &model) const
{
    QStringList out;
    for (const InsideNow::Visit &v : model.visits())
        out << u"%1:%2%3"_s.arg(v.person).arg(v.minutesInside).arg(v.overstay ? u"!"_s : QString());
    return out;
}

// A null overstayMinutes leaves the setting untouched and so tests the default, whereas "0" is
// really written. The expected strings have the form made by listed().
void TestInsideNow::listsThoseWhoseLatestPassageIsAnAllowedEntry_data()
{
    QTest::addColumn<QStringList>("passages");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("overstayMinutes");
    QTest::addColumn<QStringList>("inside");

    // 25 minutes and 30 seconds count as 25: started minutes are dropped, not rounded.
    QTest::newRow("entry only") << QStringList{u"1 G+ 09:00:00"_s} << u"09:25:30"_s << QString()
                                << QStringList{u"1:25"_s};
    QTest::newRow("entry and exit") << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:07:00"_s}
                                    << u"09:30:00"_s << QString() << QStringList{};
    QTest::newRow("second visit counts from its own entry")
        << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:07:00"_s, u"1 G+ 10:00:00"_s} << u"10:05:59"_s
        << QString() << QStringList{u"1:5"_s};
    QTest::newRow("refused entry stays outside")
        << QStringList{u"1 G- 09:00:00"_s} << u"09:30:00"_s << QString() << QStringList{};
    // The refusal at 09:20 is the latest passage, so it takes the person off the list although no
    // exit was recorded.
    QTest::newRow("refusal after an entry") << QStringList{u"1 G+ 09:00:00"_s, u"1 G- 09:20:00"_s}
                                            << u"09:30:00"_s << QString() << QStringList{};
    // Just 20 minutes have passed, but the entry belongs to the day before, and a visit is not
    // carried over midnight.
    QTest::newRow("yesterday's entry")
        << QStringList{u"1 G+ 23:50:00 -1"_s} << u"00:10:00"_s << QString() << QStringList{};
    // Typed in afterwards: the higher number is not the later passage.
    QTest::newRow("earlier entry typed in after the exit")
        << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:10:00"_s, u"1 G+ 08:00:00"_s} << u"09:30:00"_s
        << QString() << QStringList{};
    // Person 2 has the lower passage number but came ten minutes later, so the order follows the
    // entry time. Person 3 has left again.
    QTest::newRow("several persons, longest inside first")
        << QStringList{u"2 G+ 09:10:00"_s, u"1 G+ 09:00:00"_s, u"3 G+ 09:05:00"_s, u"3 C 09:06:00"_s}
        << u"09:30:00"_s << QString() << QStringList{u"1:30"_s, u"2:20"_s};
    // The difference would be minus one minute; it is shown as 0 and the person stays listed.
    QTest::newRow("entry stamped after now")
        << QStringList{u"1 G+ 10:00:00"_s} << u"09:59:00"_s << QString() << QStringList{u"1:0"_s};
    // The limit is compared more finely than the minutes shown. Person 2 has been inside for 20
    // minutes and 1 second and is marked, while person 3, at exactly 20 minutes, is not; both show
    // 20.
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
    // Tests for null rather than empty, because null is how a data row asks for the default. The
    // setting is written before the model exists.
    if (!overstayMinutes.isNull())
        m_db->settings().setValue(u"OverstayMinutes"_s, overstayMinutes);
    FixedClock clock(at(now));
    InsideNowModel model(*m_dm, clock);
    QSignalSpy refreshed(&model, &InsideNowModel::refreshed);
    QVERIFY2(model.refresh(), qPrintable(model.errorText()));
    QCOMPARE(listed(model), inside);
    // The first argument of the signal is the number of people inside, and has to agree with the
    // list.
    QCOMPARE(refreshed.value(0).value(0).toInt(), inside.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool marked
            = model.data(model.index(row, InsideNowModel::Name), Qt::BackgroundRole).isValid();
        // A background colour is present for overstaying rows and absent for the others. Indexing
        // by row relies on the list comparison above having passed.
        QCOMPARE(marked, inside.at(row).endsWith(u'!'));
    }
}

// The rows differ in how the passages change between two refreshes. New rows can be picked up
// incrementally; changes to rows already read need the whole day again, and wholeDay pins down
// which way was taken.
void TestInsideNow::refreshOfNewRowsGivesWhatAWholeReadGives_data()
{
    QTest::addColumn<QStringList>("first");     // passages before the first refresh, at 09:30
    QTest::addColumn<QStringList>("added");     // passages after it
    QTest::addColumn<QStringList>("byHand");    // changes after it, each with its audit row
    QTest::addColumn<QStringList>("byCommand"); // changes after it without one
    QTest::addColumn<QString>("later");         // the second refresh; "+1": the next day
    QTest::addColumn<bool>("wholeDay");         // whether it has to read the whole day again

    const QStringList none;
    // These get the numbers 1 and 2, which the SQL in the rows below refers to.
    const QStringList twoInside{u"1 G+ 09:00:00"_s, u"2 G+ 09:05:00"_s};
    // No row changes, yet the stays must grow from 30 and 25 minutes to 60 and 55, so the minutes
    // have to be worked out anew on a refresh.
    QTest::newRow("nothing new, minutes move on")
        << twoInside << none << none << none << u"10:00:00"_s << false;
    QTest::newRow("new entry") << twoInside << QStringList{u"3 G+ 09:35:00"_s} << none << none
                               << u"09:40:00"_s << false;
    QTest::newRow("exit of someone inside")
        << twoInside << QStringList{u"1 C 09:35:00"_s} << none << none << u"09:40:00"_s << false;
    QTest::newRow("refused entry of someone inside")
        << twoInside << QStringList{u"2 G- 09:35:00"_s} << none << none << u"09:40:00"_s << false;
    // The added passages get the numbers 3 to 5 and are taken in together; the last one decides,
    // giving a visit of 3 minutes at 09:40.
    QTest::newRow("back in after an exit")
        << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:10:00"_s}
        << QStringList{u"1 G+ 09:35:00"_s, u"1 C 09:36:00"_s, u"1 G+ 09:37:00"_s} << none << none
        << u"09:40:00"_s << false;
    // Passage 3 is new by number but older by time than the exit at 09:10, so the person must stay
    // outside.
    QTest::newRow("earlier entry typed in afterwards")
        << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:10:00"_s} << QStringList{u"1 G+ 08:00:00"_s}
        << none << none << u"09:40:00"_s << false;
    QTest::newRow("passage of yesterday typed in")
        << twoInside << QStringList{u"3 G+ 09:10:00 -1"_s} << none << none << u"09:40:00"_s
        << false;
    // Another desk took the same number at the same moment and committed after the read.
    QTest::newRow("late passage under a number already read")
        << twoInside << none << none
        << QStringList{u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD,"
                       " ILGILIKISIAD, GELISSAAT) VALUES (2, '2024-03-07', 'Giriş',"
                       " 'Giriş İzni Verildi Teşekkürler', '5', 'Kişi 5', '09:15:00')"_s}
        << u"09:40:00"_s << false;
    // A deletion leaves no new passage to find. With the exit gone person 1 is inside again since
    // 09:00, which can only be seen by going back to rows already read.
    QTest::newRow("exit deleted") << QStringList{u"1 G+ 09:00:00"_s, u"1 C 09:10:00"_s} << none
                                  << QStringList{u"DELETE FROM ISLEM WHERE SIRAKOD = 2"_s} << none
                                  << u"09:40:00"_s << true;
    QTest::newRow("entry deleted")
        << twoInside << none << QStringList{u"DELETE FROM ISLEM WHERE SIRAKOD = 1"_s} << none
        << u"09:40:00"_s << true;
    QTest::newRow("entry made a refusal")
        << twoInside << none
        << QStringList{u"UPDATE ISLEM SET ACIKLAMA = 'Giriş Reddedildi' WHERE SIRAKOD = 2"_s}
        << none << u"09:40:00"_s << true;
    QTest::newRow("entry time changed")
        << twoInside << none
        << QStringList{u"UPDATE ISLEM SET GELISSAAT = '08:00:00' WHERE SIRAKOD = 2"_s} << none
        << u"09:40:00"_s << true;
    // Passage 1 moves to 6 March, so person 1 has to disappear from the list although the row
    // still exists.
    QTest::newRow("entry moved to another day")
        << twoInside << none
        << QStringList{u"UPDATE ISLEM SET TARIH = DATEADD(-1 DAY TO TARIH) WHERE SIRAKOD = 1"_s}
        << none << u"09:40:00"_s << true;
    // Person 1 becomes 1002 and so shares a history with an exit at 09:06, which leaves nobody
    // inside. A tracker that kept its old state would still list person 1. There is no audit row
    // here, yet a whole read is expected.
    QTest::newRow("persons renumbered")
        << QStringList{u"1 G+ 09:00:00"_s, u"1002 G+ 09:05:00"_s, u"1002 C 09:06:00"_s} << none
        << none
        << QStringList{u"UPDATE KART SET SIRA = SIRA + 1001"_s,
                       u"UPDATE ISLEM SET ILGILIKISIKOD = '1002' WHERE ILGILIKISIKOD = '1'"_s}
        << u"09:40:00"_s << true;
    // On 8 March the two visits of the day before drop out and person 3 has been inside for 15
    // minutes.
    QTest::newRow("day changes") << twoInside << QStringList{u"3 G+ 00:05:00 +1"_s} << none << none
                                 << u"00:20:00 +1"_s << true;
}

void TestInsideNow::refreshOfNewRowsGivesWhatAWholeReadGives()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, added);
    QFETCH(QStringList, byHand);
    QFETCH(QStringList, byCommand);
    QFETCH(QString, later);
    QFETCH(bool, wholeDay);
    // Turns visits into text with number, person, name, department, terminal, entry time, minutes
    // and overstay mark, so that a mismatch in any of these shows up readably in the failure
    // message.
    const auto described = [](const QList<InsideNow::Visit> &visits) {
        QStringList out;
        for (const InsideNow::Visit &v : visits)
            out << u"%1 %2 %3 %4 %5 %6 %7%8"_s.arg(v.sirakod)
                       .arg(v.person, v.name, v.department, v.terminal,
                            v.entryTime.toString(u"HH:mm:ss"_s))
                       .arg(v.minutesInside)
                       .arg(v.overstay ? u"!"_s : QString());
        return out;
    };
    // Low enough that visits from around 09:00 overstay by 09:40, so the marks are compared too
    // and not just the minutes.
    constexpr int overstayMinutes = 20;
    // Gives the renumbering row a KART record to change; without it that UPDATE would touch
    // nothing.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI) VALUES (1, 'Kişi')"_s));
    addPassages(first);
    InsideNow::Tracker tracker;
    QList<InsideNow::Visit> visits;
    QString error;
    QVERIFY2(tracker.refresh(m_dm->database(), at(u"09:30:00"_s), overstayMinutes, &visits, &error),
             qPrintable(error));
    // A fresh tracker has nothing to build on, so its first refresh has to read the whole day.
    QVERIFY(tracker.lastReadWasWhole());
    addPassages(added);
    // As the SQL screen, "Satır Sil" and the manual passage screen change passages.
    for (const QString &statement : byHand) {
        // The change and its audit row share one transaction, so they become visible to the
        // tracker together.
        UnitOfWork work(m_dm->database());
        QVERIFY(work.exec(statement)
                && AuditTrail::record(work, {u"ayse"_s, at(u"09:31:00"_s), AuditTrail::sqlAction(),
                                             statement, QString()}));
        QVERIFY(work.commit());
    }
    for (const QString &statement : byCommand)
        QVERIFY(m_db->exec(statement));

    // A time such as "00:20:00 +1" splits into the clock time and a day offset; without an offset
    // value(1) is empty and counts as 0.
    const QStringList when = later.split(u' ');
    const QDateTime now(day.addDays(when.value(1).toInt()),
                        QTime::fromString(when.at(0), u"HH:mm:ss"_s));
    QVERIFY2(tracker.refresh(m_dm->database(), now, overstayMinutes, &visits, &error),
             qPrintable(error));
    // The reference result, read with the same time and limit so that minutes and marks can be
    // compared directly.
    QList<InsideNow::Visit> whole;
    QVERIFY2(InsideNow::read(m_dm->database(), now, overstayMinutes, &whole, &error),
             qPrintable(error));
    QCOMPARE(described(visits), described(whole));
    QCOMPARE(tracker.lastReadWasWhole(), wholeDay);
    // Once caught up it reads only new rows again.
    QVERIFY(tracker.refresh(m_dm->database(), now, overstayMinutes, &visits, &error));
    // The extra refresh at the same moment must neither lose nor double a visit.
    QCOMPARE(described(visits), described(whole));
    QVERIFY(!tracker.lastReadWasWhole());
}

void TestInsideNow::smsOncePerVisitAlsoAfterARestart()
{
    GatewayServer gateway;
    AppSettings &settings = m_db->settings();
    settings.setValue(u"SmsGatewayUrl"_s, gateway.address());
    settings.setValue(u"OverstayMinutes"_s, u"20"_s);
    settings.setValue(u"OverstaySmsTo"_s, u"05321112233"_s);
    // Writes the settings to their file now, because the simulated restart below opens that file
    // anew.
    QVERIFY(settings.sync());
    QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"velindo"_s, u"gizli"_s, u"77"_s));
    addPassage(u"1 G+ 09:00:00"_s);

    // After 15 minutes the visit is within the limit of 20, so the first refresh has nothing to
    // tell. At 09:25 it is over.
    FixedClock clock(at(u"09:15:00"_s));
    auto model = std::make_unique<InsideNowModel>(*m_dm, clock);
    QVERIFY(model->refresh());
    clock.set(at(u"09:25:00"_s));
    // The spy is attached before the refresh so that the signal cannot be missed. Its arguments
    // are the passage number and whether sending succeeded.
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
    // A second AppSettings and DataModule share no memory with the first, so what was already told
    // has to be found in stored data.
    AppSettings restartedSettings(m_db->settingsFile());
    DataModule restarted(restartedSettings);
    QString error;
    QVERIFY2(restarted.open(&error), qPrintable(error));
    InsideNowModel again(restarted, clock);
    QSignalSpy againFinished(&again.alert(), &OverstayAlert::smsFinished);
    // The visit from 09:00 now stands at 40 minutes and must stay silent. The counts at the end
    // prove it: a repeat would make a third request.
    QVERIFY(again.refresh());
    // These are passages 2 and 3. The new visit is therefore number 3, and at 10:30 it has lasted
    // 30 minutes.
    addPassages({u"1 C 09:45:00"_s, u"1 G+ 10:00:00"_s});
    clock.set(at(u"10:30:00"_s));
    QVERIFY(again.refresh());
    QVERIFY(againFinished.wait(kPatientMs));
    QCOMPARE(againFinished.size(), 1);
    QCOMPARE(againFinished.at(0).at(0).toLongLong(), 3);
    QCOMPARE(gateway.requests().size(), 2);
    QVERIFY(QString::fromUtf8(gateway.requests().at(1).body).contains(u"10:00"_s));
}

// Either setting alone must not send anything: a limit needs a recipient, and a recipient needs a
// limit.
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
    // The visit has lasted two hours, so under a limit of 20 minutes with a recipient it would be
    // told.
    FixedClock clock(at(u"11:00:00"_s));
    InsideNowModel model(*m_dm, clock);
    QSignalSpy finished(&model.alert(), &OverstayAlert::smsFinished);
    QVERIFY(model.refresh());

    // Switched on afterwards, only a visit that overstays from then on is told: had the first
    // refresh sent anything, its request would be the server's first.
    settings.setValue(u"OverstayMinutes"_s, u"20"_s);
    settings.setValue(u"OverstaySmsTo"_s, u"05449998877"_s);
    // Person 1 leaves, so only person 2 can overstay at 11:30, after 30 minutes. The recipient
    // differs from the one in the data rows, which shows that the message uses the new setting.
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
    // The @ may arrive percent-encoded or plain, depending on how the address is passed on; both
    // are accepted.
    QVERIFY2(arguments.contains(u"amir%40example.com"_s)
                 || arguments.contains(u"amir@example.com"_s),
             qPrintable(arguments));
    // From 09:00 to 09:45 makes the 45 minutes named in the text.
    QVERIFY2(arguments.contains(u"Kişi 1"_s) && arguments.contains(u"45 dakikadır"_s),
             qPrintable(arguments));
}

// A core application is enough: the tests need an event loop for the signal waits but open no
// window.
QTEST_GUILESS_MAIN(TestInsideNow)
#include "tst_insidenow.moc"
