#include "PassageDecision.h"
#include "PassageFixture.h"
#include "PassageProfile.h"

#include <QSqlQuery>

// Qt Test pairs each slot with the slot of the same name plus _data and runs the test once per
// row, so a renamed test needs its _data slot renamed too. The class has no members: each run
// builds its own database and clock.
class TestPassageDecision : public QObject
{
    Q_OBJECT
private slots:
    void verdict_data();
    void verdict();
    void otherCycles_data();
    void otherCycles();
    void copiesPersonAndTerminal();
    void firstOverlappingAllowanceDecides();
    void departedOnlyAfterTheLastDay_data();
    void departedOnlyAfterTheLastDay();
    void unknownPersonRecordsNothing_data();
    void unknownPersonRecordsNothing();
    void unreadableDateKeepsOnlyTheBackupLine();
    void backupFolderThatCannotBeMadeStillRecords();
};

namespace {
const auto kAllowed = u"Giriş İzni Verildi Teşekkürler"_s;
const auto kExitAllowed = u"Çıkış İzni Verildi Teşekkürler"_s;
const auto kRefused = u"Giriş Reddedildi"_s;
const auto kYes = u"Geçiş Hakkı Var"_s;
const auto kToilet = u"Tuvalet Hakkı Var"_s;
const auto kNo = u"Geçiş Hakkı Yok"_s;
const auto kNoAccount = u"Hesap Tanımsız"_s;
const QVariant kNull;
const QTime kAt(9, 5, 42);

// QTest rejects a row whose value type differs from the declared column type, so texts for a
// QVariant column have to be wrapped. A null pointer gives the same invalid QVariant as kNull.
QVariant text(const char *s)
{
    // The literal holds UTF-8 bytes; fromUtf8 keeps letters such as the dotless i in "Tanımsız"
    // intact.
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}
} // namespace

// A passage to judge, by what sets it apart from a first entry at 09:05:42 on slot 1 within an
// allowance of three under "Sabah".
struct Given
{
    int slot = 1;
    QString durumu = {}; // BAGLANTI.DURUMU of the terminal
    int inOut = 0;       // the record's direction
    QTime at = kAt;
    int miktar = 3;         // -1: no allowance row
    int priorSame = 0;      // entries already under "Sabah" that day
    int priorOther = 0;     // entries already under another account that day
    bool credit = false;    // KART.KONTOR "True"
    QString expiry = {};    // KONTORHAKKI.TARIHB: "" no row, "null", or a date
    bool departed = false;  // BASTAR set, BITTAR yesterday
    bool noTrigger = false; // KART.TETIK "True"
};

// What the passage row and the feedback must say.
struct Verdict
{
    bool entry = true;
    QString aciklama = {};
    QVariant konu = {};
    QVariant ogunadi = {};
    QVariant bankaad = {};
    QVariant fiyat = {};
    QTime stored
        = {}; // GELISSAAT of an entry, CIKISSAAT of an exit; the passage's own time when unset
    bool open = true;
};
Q_DECLARE_METATYPE(Given)
Q_DECLARE_METATYPE(Verdict)

void TestPassageDecision::verdict_data()
{
    QTest::addColumn<Given>("given");
    QTest::addColumn<Verdict>("verdict");

    const QTime m(9, 5);
    const QString sabah = u"Sabah"_s;
    QTest::newRow("first entry, slot 1") << Given{}
                                         << Verdict{.aciklama = kAllowed,
                                                    .konu = kYes,
                                                    .ogunadi = sabah,
                                                    .bankaad = sabah,
                                                    .fiyat = 1.0};
    QTest::newRow("second entry, slot 2") << Given{.slot = 2, .priorSame = 1}
                                          << Verdict{.aciklama = kAllowed,
                                                     .konu = kToilet,
                                                     .ogunadi = sabah,
                                                     .bankaad = sabah,
                                                     .fiyat = 2.0};
    QTest::newRow("third entry at TUTAR2") << Given{.priorSame = 2}
                                           << Verdict{.aciklama = kAllowed,
                                                      .konu = kYes,
                                                      .ogunadi = sabah,
                                                      .bankaad = sabah,
                                                      .fiyat = 3.0};
    QTest::newRow("fourth entry over MIKTAR") << Given{.priorSame = 3}
                                              << Verdict{.aciklama = kRefused,
                                                         .konu = kNo,
                                                         .ogunadi = sabah,
                                                         .bankaad = sabah,
                                                         .fiyat = 0.0,
                                                         .open = false};
    QTest::newRow("fourth at TUTAR3, slot 1") << Given{.miktar = 5, .priorSame = 3}
                                              << Verdict{.aciklama = kAllowed,
                                                         .konu = kYes,
                                                         .ogunadi = sabah,
                                                         .bankaad = sabah,
                                                         .fiyat = 4.0};
    QTest::newRow("fourth at TUTAR3, slot 2") << Given{.slot = 2, .miktar = 5, .priorSame = 3}
                                              << Verdict{.aciklama = kAllowed,
                                                         .konu = kToilet,
                                                         .ogunadi = sabah,
                                                         .bankaad = sabah,
                                                         .fiyat = 4.0};
    QTest::newRow("fourth at TUTAR2, slot 3") << Given{.slot = 3, .miktar = 5, .priorSame = 3}
                                              << Verdict{.aciklama = kAllowed,
                                                         .konu = kToilet,
                                                         .ogunadi = sabah,
                                                         .bankaad = sabah,
                                                         .fiyat = 3.0,
                                                         .stored = m};
    QTest::newRow("fifth at TUTAR2, slot 4") << Given{.slot = 4, .miktar = 5, .priorSame = 4}
                                             << Verdict{.aciklama = kAllowed,
                                                        .konu = kToilet,
                                                        .ogunadi = sabah,
                                                        .bankaad = sabah,
                                                        .fiyat = 3.0,
                                                        .stored = m};
    QTest::newRow("other accounts not counted") << Given{.miktar = 1, .priorOther = 4}
                                                << Verdict{.aciklama = kAllowed,
                                                           .konu = kYes,
                                                           .ogunadi = sabah,
                                                           .bankaad = sabah,
                                                           .fiyat = 1.0};
    QTest::newRow("no allowance") << Given{.miktar = -1}
                                  << Verdict{.aciklama = kRefused,
                                             .konu = kNo,
                                             .ogunadi = kNoAccount,
                                             .bankaad = kNoAccount,
                                             .fiyat = 0.0,
                                             .open = false};
    QTest::newRow("seconds past the window") << Given{.at = QTime(12, 0, 30)}
                                             << Verdict{.aciklama = kRefused,
                                                        .konu = kNo,
                                                        .ogunadi = kNoAccount,
                                                        .bankaad = kNoAccount,
                                                        .fiyat = 0.0,
                                                        .open = false};
    QTest::newRow("slot 3 judges the minute") << Given{.slot = 3, .at = QTime(12, 0, 30)}
                                              << Verdict{.aciklama = kAllowed,
                                                         .konu = kToilet,
                                                         .ogunadi = sabah,
                                                         .bankaad = sabah,
                                                         .fiyat = 1.0,
                                                         .stored = QTime(12, 0)};
    QTest::newRow("departed") << Given{.departed = true}
                              << Verdict{.aciklama = kRefused,
                                         .konu = u"Personel Ayrılmıştır"_s,
                                         .ogunadi = sabah,
                                         .bankaad = sabah,
                                         .fiyat = 1.0,
                                         .open = false};
    QTest::newRow("departed, credit allows")
        << Given{.credit = true, .expiry = u"31.12.2024"_s, .departed = true}
        << Verdict{.aciklama = kAllowed,
                   .konu = kYes,
                   .ogunadi = sabah,
                   .bankaad = sabah,
                   .fiyat = 1.0};
    QTest::newRow("departed, credit no grant") << Given{.credit = true, .departed = true}
                                               << Verdict{.aciklama = kRefused,
                                                          .konu = kNo,
                                                          .ogunadi = sabah,
                                                          .bankaad = sabah,
                                                          .fiyat = 1.0,
                                                          .open = false};
    QTest::newRow("credit, expiry missing") << Given{.credit = true, .expiry = u"null"_s}
                                            << Verdict{.aciklama = kRefused,
                                                       .konu = kNo,
                                                       .ogunadi = sabah,
                                                       .bankaad = sabah,
                                                       .fiyat = 1.0,
                                                       .open = false};
    QTest::newRow("credit, expired yesterday") << Given{.credit = true, .expiry = u"06.03.2024"_s}
                                               << Verdict{.aciklama = kRefused,
                                                          .konu = kNo,
                                                          .ogunadi = sabah,
                                                          .bankaad = sabah,
                                                          .fiyat = 1.0,
                                                          .open = false};
    QTest::newRow("credit, expires today")
        << Given{.slot = 2, .credit = true, .expiry = u"07.03.2024"_s}
        << Verdict{.aciklama = kAllowed,
                   .konu = kYes,
                   .ogunadi = sabah,
                   .bankaad = sabah,
                   .fiyat = 1.0};
    QTest::newRow("credit total reached")
        << Given{.miktar = 2, .priorOther = 2, .credit = true, .expiry = u"31.12.2024"_s}
        << Verdict{.aciklama = kRefused,
                   .konu = kNo,
                   .ogunadi = sabah,
                   .bankaad = sabah,
                   .fiyat = 1.0,
                   .open = false};
    QTest::newRow("credit lifts no account")
        << Given{.at = QTime(13, 0), .credit = true, .expiry = u"31.12.2024"_s}
        << Verdict{.aciklama = kAllowed,
                   .konu = kYes,
                   .ogunadi = kNoAccount,
                   .bankaad = kNoAccount,
                   .fiyat = 0.0};
    QTest::newRow("TETIK: allowed, kept shut") << Given{.noTrigger = true}
                                               << Verdict{.aciklama = kAllowed,
                                                          .konu = kYes,
                                                          .ogunadi = sabah,
                                                          .bankaad = sabah,
                                                          .fiyat = 1.0,
                                                          .open = false};
    QTest::newRow("exit, slot 1") << Given{.inOut = 1}
                                  << Verdict{.entry = false,
                                             .aciklama = kExitAllowed,
                                             .ogunadi = text("Tanımsız"),
                                             .bankaad = sabah,
                                             .fiyat = 0.0};
    QTest::newRow("exit, slot 2") << Given{.slot = 2, .inOut = 1, .priorSame = 3}
                                  << Verdict{.entry = false,
                                             .aciklama = kExitAllowed,
                                             .bankaad = sabah,
                                             .fiyat = 0.0};
    QTest::newRow("exit, slot 4 without price")
        << Given{.slot = 4, .inOut = 1}
        << Verdict{.entry = false, .aciklama = kExitAllowed, .bankaad = sabah, .stored = m};
    QTest::newRow("exit without allowance") << Given{.inOut = 1, .miktar = -1}
                                            << Verdict{.entry = false,
                                                       .aciklama = kExitAllowed,
                                                       .ogunadi = text("Tanımsız"),
                                                       .fiyat = 0.0};
    QTest::newRow("exit of a departed person")
        << Given{.slot = 2, .inOut = 1, .credit = true, .departed = true}
        << Verdict{.entry = false, .aciklama = kExitAllowed, .bankaad = sabah, .fiyat = 0.0};
    QTest::newRow("exit, TETIK kept shut") << Given{.slot = 2, .inOut = 1, .noTrigger = true}
                                           << Verdict{.entry = false,
                                                      .aciklama = kExitAllowed,
                                                      .bankaad = sabah,
                                                      .fiyat = 0.0,
                                                      .open = false};
    QTest::newRow("DURUMU Giriş beats record") << Given{.slot = 2, .durumu = u"Giriş"_s, .inOut = 1}
                                               << Verdict{.aciklama = kAllowed,
                                                          .konu = kToilet,
                                                          .ogunadi = sabah,
                                                          .bankaad = sabah,
                                                          .fiyat = 1.0};
    QTest::newRow("DURUMU Çıkış beats record")
        << Given{.slot = 2, .durumu = u"Çıkış"_s}
        << Verdict{.entry = false, .aciklama = kExitAllowed, .bankaad = sabah, .fiyat = 0.0};
    QTest::newRow("Giriş / Çıkış: record exit")
        << Given{.slot = 2, .durumu = u"Giriş / Çıkış"_s, .inOut = 7}
        << Verdict{.entry = false, .aciklama = kExitAllowed, .bankaad = sabah, .fiyat = 0.0};
    QTest::newRow("Giriş / Çıkış: record entry") << Given{.slot = 2, .durumu = u"Giriş / Çıkış"_s}
                                                 << Verdict{.aciklama = kAllowed,
                                                            .konu = kToilet,
                                                            .ogunadi = sabah,
                                                            .bankaad = sabah,
                                                            .fiyat = 1.0};
}

void TestPassageDecision::verdict()
{
    QFETCH(Given, given);
    QFETCH(Verdict, verdict);
    const auto [slot, durumu, inOut, at, miktar, priorSame, priorOther, credit, expiry, departed,
                noTrigger]
        = given;

    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QVariant bastar = departed ? QVariant(QDate(2020, 1, 1)) : QVariant();
    const QVariant bittar = departed ? QVariant(Fixture::kDay.addDays(-1)) : QVariant();
    QVERIFY(Fixture::addPerson(t, 1, 25, credit ? u"True"_s : QString(),
                               noTrigger ? u"True"_s : u"False"_s, bastar, bittar));
    QVERIFY(Fixture::addAccount(t, u"Sabah"_s, QTime(8, 0), QTime(12, 0)));
    if (miktar >= 0)
        QVERIFY(Fixture::addAllowance(t, 1, u"Sabah"_s, miktar));
    int sirakod = 0;
    for (int i = 0; i < priorSame; ++i)
        QVERIFY(Fixture::addEntry(t, ++sirakod, u"Sabah"_s, QTime(8, i)));
    for (int i = 0; i < priorOther; ++i)
        QVERIFY(Fixture::addEntry(t, ++sirakod, u"Öğle"_s, QTime(8, 30 + i)));
    if (!expiry.isEmpty()) {
        const QVariant date = expiry == u"null"_s
                                  ? QVariant()
                                  : QVariant(QDate::fromString(expiry, u"dd.MM.yyyy"_s));
        QVERIFY(
            t.exec(u"INSERT INTO KONTORHAKKI (TARIH, KONTOR, KARTID, TARIHB) VALUES (?, 5, 1, ?)"_s,
                   {QDate(2024, 1, 1), date}));
    }

    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    const PassageDecision::Outcome out
        = decision.handle(t.db(), Fixture::identification(slot, u"25"_s, inOut, at),
                          Fixture::terminal(slot, durumu), PassageProfile::zkSlot(slot));
    QVERIFY2(out.status == PassageDecision::Status::Recorded, qPrintable(out.message));
    QCOMPARE(out.sirakod, sirakod + 1);

    QSqlQuery row(t.db());
    QVERIFY(row.exec(u"SELECT ISLEMTIPI, EVRAKTURU, ACIKLAMA, KONU, OGUNADI, BANKAAD, FIYAT,"
                     " TARIH, GIDISTARIHI, DONUSTARIHI, GELISSAAT, CIKISSAAT FROM ISLEM"
                     " WHERE SIRAKOD = %1"_s.arg(out.sirakod)));
    QVERIFY(row.next());
    const auto [entry, aciklama, konu, ogunadi, bankaad, fiyat, storedGiven, open] = verdict;
    const QTime stored = storedGiven.isValid() ? storedGiven : at;
    QCOMPARE(row.value(0).toString(), entry ? u"Giriş"_s : u"Çıkış"_s);
    QCOMPARE(row.value(1).toString(), entry ? u"Geldi"_s : u"Çıktı"_s);
    QCOMPARE(row.value(2).toString(), aciklama);
    const QVariant storedKonu = row.value(3).isNull()
                                    ? QVariant()
                                    : QVariant(QString::fromUtf8(row.value(3).toByteArray()));
    QCOMPARE(storedKonu, konu);
    QCOMPARE(row.value(4).isNull() ? QVariant() : QVariant(row.value(4).toString()), ogunadi);
    QCOMPARE(row.value(5).isNull() ? QVariant() : QVariant(row.value(5).toString()), bankaad);
    QCOMPARE(row.value(6).isNull() ? QVariant() : QVariant(row.value(6).toDouble()), fiyat);
    QCOMPARE(row.value(7).toDate(), Fixture::kDay);
    // Slot 4 writes its exits without the entry date.
    QCOMPARE(row.value(8).isNull(), !entry && slot == 4);
    QCOMPARE(row.value(9).isNull(), entry);
    QCOMPARE(row.value(10).toTime(), entry ? stored : QTime());
    QCOMPARE(row.value(11).toTime(), entry ? QTime() : stored);
    QCOMPARE(out.feedback.open, open);
    QCOMPARE(out.feedback.extra, slot >= 3 ? 5000 : 0);
}

// The SmackBio (family 2) and card-reader (family 4) cycles apply the same decision with their
// own profiles.
void TestPassageDecision::otherCycles_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("miktar"); // -1: no allowance row
    QTest::addColumn<int>("prior");
    QTest::addColumn<bool>("departed");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<QVariant>("konu");
    QTest::addColumn<QVariant>("ogunadi");
    QTest::addColumn<QVariant>("bankaad");
    QTest::addColumn<QVariant>("fiyat");
    // The expected time comes before the input time "at" in this table, so a row ending in m << t
    // sends 09:05:42 and expects 09:05 to be stored.
    QTest::addColumn<QTime>("stored");
    QTest::addColumn<QTime>("at");
    const QVariant sabah = text("Sabah");
    const QTime t(9, 5, 42);
    const QTime m(9, 5);
    // clang-format off
    QTest::newRow("SmackBio 1: account last, departed allowed") << 2 << 1 << 3 << 0 << true << false << kAllowed << QVariant(kToilet) << sabah << sabah << QVariant(1.0) << t << t;
    // The same person and time as in the row above, but slot 2 refuses the departed person where
    // slot 1 lets them in.
    QTest::newRow("SmackBio 2: departed refused")                << 2 << 2 << 3 << 0 << true << false << kRefused << QVariant(u"Personel Ayrılmıştır"_s) << sabah << sabah << QVariant(1.0) << m << t;
    QTest::newRow("SmackBio 1: fourth at TUTAR2")                << 2 << 1 << 5 << 3 << false << false << kAllowed << QVariant(kToilet) << sabah << sabah << QVariant(3.0) << t << t;
    // Without an allowance slot 3 writes the undefined-account text to BANKAAD only, puts
    // "Tanımsız" in OGUNADI and leaves the price NULL instead of 0.
    QTest::newRow("SmackBio 3: no account, bank only")           << 2 << 3 << -1 << 0 << false << false << kRefused << QVariant(kNo) << text("Tanımsız") << QVariant(kNoAccount) << kNull << m << t;
    // One entry against a MIKTAR of 1 reaches the limit. The account is still named, but FIYAT
    // stays NULL, where the ZK slot 1 case writes 0.
    QTest::newRow("SmackBio 4: refusal leaves price empty")      << 2 << 4 << 1 << 1 << false << false << kRefused << QVariant(kNo) << sabah << sabah << kNull << m << t;
    QTest::newRow("card 1: allowed")                             << 4 << 1 << 3 << 0 << false << false << kAllowed << QVariant(kToilet) << sabah << sabah << QVariant(1.0) << m << t;
    QTest::newRow("card 2: allowed, fourth at TUTAR3")           << 4 << 2 << 5 << 3 << false << false << kAllowed << QVariant(kYes) << sabah << sabah << QVariant(4.0) << m << t;
    // The person is on credit and the grant runs to 31.12.2024, yet the refusal stands: the
    // card-reader profile does not apply credit.
    QTest::newRow("card: no account, credit does not run")       << 4 << 1 << -1 << 0 << false << true << kRefused << QVariant(kNo) << QVariant(kNoAccount) << QVariant(kNoAccount) << QVariant(0.0) << m << t;
    QTest::newRow("card: departed last, credit cannot lift it")  << 4 << 1 << 3 << 0 << true << true << kRefused << QVariant(u"Personel Ayrılmıştır"_s) << sabah << sabah << QVariant(1.0) << m << t;
    // Terminal 2 keeps the seconds in the window's time; only terminals 3 to 6 judge the minute.
    const QTime late(12, 0, 30);
    // The time 12:00:30 as it is stored once its seconds are dropped.
    const QTime noon(12, 0);
    // What is judged and what is stored differ here: 12:00:30 is past the end at 12:00 and is
    // refused, but the row holds 12:00. Judging the stored value instead would let the person in.
    QTest::newRow("SmackBio 2: window judged with seconds")      << 2 << 2 << 3 << 0 << false << false << kRefused << QVariant(kNo) << QVariant(kNoAccount) << QVariant(kNoAccount) << QVariant(0.0) << noon << late;
    QTest::newRow("SmackBio 3: window judged to the minute")     << 2 << 3 << 3 << 0 << false << false << kAllowed << QVariant(kToilet) << sabah << sabah << QVariant(1.0) << noon << late;
    // clang-format on
}

// Follows the same steps as verdict(), with the profile chosen by family and slot. Only entries
// are sent, so GELISSAAT is the one time checked.
void TestPassageDecision::otherCycles()
{
    QFETCH(int, family);
    QFETCH(int, slot);
    QFETCH(int, miktar);
    QFETCH(int, prior);
    QFETCH(bool, departed);
    QFETCH(bool, credit);
    QFETCH(QTime, at);
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 1, 25, credit ? u"True"_s : QString(), QString(),
                               departed ? QVariant(QDate(2020, 1, 1)) : QVariant(),
                               departed ? QVariant(Fixture::kDay.addDays(-1)) : QVariant()));
    QVERIFY(Fixture::addAccount(t, u"Sabah"_s, QTime(8, 0), QTime(12, 0)));
    if (miktar >= 0)
        QVERIFY(Fixture::addAllowance(t, 1, u"Sabah"_s, miktar));
    for (int i = 0; i < prior; ++i)
        QVERIFY(Fixture::addEntry(t, i + 1, u"Sabah"_s, QTime(8, i)));
    // The grant is inserted for every row, so whether credit applies depends only on KONTOR and
    // the profile. "SmackBio 2: departed refused" thus also shows that a grant without KONTOR
    // lifts nothing.
    QVERIFY(t.exec(u"INSERT INTO KONTORHAKKI (TARIH, KONTOR, KARTID, TARIHB) VALUES (?, 5, 1, ?)"_s,
                   {QDate(2024, 1, 1), QDate(2024, 12, 31)}));
    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    // The family number goes into the record as it is and is cast to TerminalFamily for the
    // profile, so 2 and 4 have to remain the enum's values for these two families.
    const auto out = decision.handle(t.db(), Fixture::identification(slot, u"25"_s, 0, at, family),
                                     Fixture::terminal(slot),
                                     PassageProfile::forTerminal(TerminalFamily(family), slot));
    QVERIFY2(out.status == PassageDecision::Status::Recorded, qPrintable(out.message));
    QSqlQuery row(t.db());
    QVERIFY(row.exec(u"SELECT ACIKLAMA, KONU, OGUNADI, BANKAAD, FIYAT, GELISSAAT FROM ISLEM"
                     " WHERE SIRAKOD = %1"_s.arg(out.sirakod)));
    QVERIFY(row.next());
    // Gives NULL columns the plain QVariant() that kNull holds; the typed conversions below run
    // only on columns that have a value.
    const auto value = [&](int i) { return row.value(i).isNull() ? QVariant() : row.value(i); };
    QTEST(row.value(0).toString(), "aciklama");
    QTEST(value(1).isNull() ? QVariant() : QVariant(QString::fromUtf8(row.value(1).toByteArray())),
          "konu");
    QTEST(value(2).isNull() ? QVariant() : QVariant(row.value(2).toString()), "ogunadi");
    QTEST(value(3).isNull() ? QVariant() : QVariant(row.value(3).toString()), "bankaad");
    QTEST(value(4).isNull() ? QVariant() : QVariant(row.value(4).toDouble()), "fiyat");
    QTEST(row.value(5).toTime(), "stored");
    // Holds for slots 3 and 4 as well, unlike the ZK slots with the same numbers.
    QCOMPARE(out.feedback.extra, 0);
}

// No account is seeded, so the entry has no allowance to draw on; the person's and the terminal's
// details must be copied into the row all the same.
void TestPassageDecision::copiesPersonAndTerminal()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 7, 25));
    // Inserted with the higher number first: the next SIRAKOD has to be the largest plus one, 42.
    // Going by the last row inserted would give 4, and going by the number of rows 3.
    QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (41)"_s));
    QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (3)"_s));
    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    RegistryRow terminal = Fixture::terminal(1);
    terminal.cihazAdi = QString(100, u'T'); // longer than TUR1 holds
    const auto out = decision.handle(t.db(), Fixture::identification(1, u"25"_s, 0, QTime(9, 5)),
                                     terminal, PassageProfile::zkSlot(1));
    QVERIFY2(out.status == PassageDecision::Status::Recorded, qPrintable(out.message));
    QCOMPARE(out.sirakod, 42);
    QSqlQuery row(t.db());
    QVERIFY(row.exec(u"SELECT ILGILIKISIKOD, TEL, GRUBU, SIRKETI, DEPARTMAN, BOLUMADI, PARMAKIZINO,"
                     " ILGILIKISIAD, TUR1, ISLEMAD FROM ISLEM WHERE SIRAKOD = 42"_s));
    QVERIFY(row.next());
    // In the order of the SELECT columns, since the loop compares by index. The terminal name
    // comes back as 80 of its 100 characters: it is cut to fit and does not make the insert fail.
    const QStringList expected{u"7"_s,
                               u"0555 111 22 33"_s,
                               u"A Grubu"_s,
                               u"Velindo"_s,
                               u"Üretim"_s,
                               u"Montaj"_s,
                               u"25"_s,
                               u"Ayşe Yılmaz"_s,
                               QString(80, u'T'),
                               u"Tuvalet Giriş"_s};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(row.value(i).toString(), expected[i]);
}

// At 09:30 both windows are open. "Sabah" has used its single entry while "Ara" still has five,
// and the refusal shows that handle does not go on to a second account once the first is used up.
// "Sabah" is both added first and earlier to start, so this test does not tell which of the two
// puts it first.
void TestPassageDecision::firstOverlappingAllowanceDecides()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 1, 25));
    QVERIFY(Fixture::addAccount(t, u"Sabah"_s, QTime(8, 0), QTime(12, 0)));
    QVERIFY(Fixture::addAccount(t, u"Ara"_s, QTime(9, 0), QTime(10, 0)));
    QVERIFY(Fixture::addAllowance(t, 1, u"Sabah"_s, 1));
    QVERIFY(Fixture::addAllowance(t, 1, u"Ara"_s, 5, QTime(9, 0), QTime(10, 0)));
    QVERIFY(Fixture::addEntry(t, 1, u"Sabah"_s, QTime(8, 10)));
    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    const auto out = decision.handle(t.db(), Fixture::identification(2, u"25"_s, 0, QTime(9, 30)),
                                     Fixture::terminal(2), PassageProfile::zkSlot(2));
    QVERIFY(out.status == PassageDecision::Status::Recorded);
    QCOMPARE(t.scalar(u"SELECT OGUNADI FROM ISLEM WHERE SIRAKOD = 2"_s).toString(), u"Sabah"_s);
    QCOMPARE(t.scalar(u"SELECT ACIKLAMA FROM ISLEM WHERE SIRAKOD = 2"_s).toString(), kRefused);
}

// The person's last day (BITTAR) is still a working day; the computer's date, not the record's,
// says which day it is.
void TestPassageDecision::departedOnlyAfterTheLastDay_data()
{
    // Sets the clock, not the record: the record stays on kDay in all three rows.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("lastDay");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<QString>("konu");
    const QDate day = Fixture::kDay;
    const QString departed = u"Personel Ayrılmıştır"_s;
    QTest::newRow("on the last day") << day << day << kAllowed << kYes;
    QTest::newRow("the day after") << day << day.addDays(-1) << kRefused << departed;
    // The record is from the last working day, but it is handled with the clock one day later and
    // so is refused.
    QTest::newRow("last day's record read the day after")
        << day.addDays(1) << day << kRefused << departed;
}

// The person has an open window and a free allowance of 3, so departure is the only thing that can
// cause a refusal.
void TestPassageDecision::departedOnlyAfterTheLastDay()
{
    QFETCH(QDate, today);
    QFETCH(QDate, lastDay);
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 1, 25, QString(), QString(), QDate(2020, 1, 1), lastDay));
    QVERIFY(Fixture::addAccount(t, u"Sabah"_s, QTime(8, 0), QTime(12, 0)));
    QVERIFY(Fixture::addAllowance(t, 1, u"Sabah"_s, 3));
    FixedClock clock(QDateTime(today, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    const auto out = decision.handle(t.db(), Fixture::identification(1, u"25"_s, 0, QTime(9, 5)),
                                     Fixture::terminal(1), PassageProfile::zkSlot(1));
    QVERIFY2(out.status == PassageDecision::Status::Recorded, qPrintable(out.message));
    QTEST(t.scalar(u"SELECT ACIKLAMA FROM ISLEM WHERE SIRAKOD = 1"_s).toString(), "aciklama");
    QTEST(QString::fromUtf8(t.scalar(u"SELECT KONU FROM ISLEM WHERE SIRAKOD = 1"_s).toByteArray()),
          "konu");
}

void TestPassageDecision::unknownPersonRecordsNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("nobody has it") << u"26"_s;
    // The seeded person has number 25, so a parser that stops at the first letter would wrongly
    // find them.
    QTest::newRow("not a whole number") << u"25a"_s;
    // This is 2^32 + 25: cut to 32 bits it becomes 25, the number of the seeded person.
    QTest::newRow("beyond INTEGER") << u"4294967321"_s;
}

// An unknown number leaves ISLEM empty, but the backup line is still written.
void TestPassageDecision::unknownPersonRecordsNothing()
{
    QFETCH(QString, user);
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 1, 25));
    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    const auto out = decision.handle(t.db(), Fixture::identification(1, user, 0, QTime(9, 5)),
                                     Fixture::terminal(1), PassageProfile::zkSlot(1));
    QVERIFY(out.status == PassageDecision::Status::UnknownPerson);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);
    QFile backup(t.settings().backupLinePath());
    QVERIFY(backup.open(QIODevice::ReadOnly));
    // The whole file is compared, so there must be exactly one line, with the user number as it
    // was received, even when it is not a number.
    QCOMPARE(QString::fromUtf8(backup.readAll()), u"1,%1,0,07.03.2024,09:05:00\n"_s.arg(user));
}

// Month 13 makes the date impossible. The message must repeat the parts as they came,
// "07.13.2024", and the record survives only in the backup file.
void TestPassageDecision::unreadableDateKeepsOnlyTheBackupLine()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 1, 25));
    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    Identification id = Fixture::identification(1, u"25"_s, 0, QTime(9, 5));
    id.month = 13;
    const auto out = decision.handle(t.db(), id, Fixture::terminal(1), PassageProfile::zkSlot(1));
    QVERIFY(out.status == PassageDecision::Status::BadRecord);
    QVERIFY(out.message.contains(u"07.13.2024"_s));
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);
    QVERIFY(out.backupWritten);
}

// The backup is secondary to the database: when its folder cannot be created, the passage must
// still be recorded and the failure shown only through backupWritten.
void TestPassageDecision::backupFolderThatCannotBeMadeStillRecords()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addPerson(t, 1, 25));
    // A plain file already has the name Yedek, so creating a folder of that name fails.
    QFile blocker(t.folder() + u"/Yedek"_s); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FixedClock clock(QDateTime(Fixture::kDay, QTime(9, 6)));
    PassageDecision decision(clock, BackupLine(t.settings().backupLinePath()));
    const auto out = decision.handle(t.db(), Fixture::identification(1, u"25"_s, 0, QTime(9, 5)),
                                     Fixture::terminal(1), PassageProfile::zkSlot(1));
    QVERIFY(out.status == PassageDecision::Status::Recorded);
    QVERIFY(!out.backupWritten);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 1);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPassageDecision)
#include "tst_passagedecision.moc"
