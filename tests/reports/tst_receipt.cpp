/*
 * Checks the passage receipt from its figures to its output: money format, texts and layout of the
 * page, PDF and image, and the decision whether a receipt is due at all. The early tests feed
 * fixed figures straight to the page and the printer. The later ones fill a TestDatabase and let
 * ReceiptData, ReceiptPrinter::printForRow() and finally CycleReceipt::step() read it. Throughout,
 * "no receipt due" is kept apart from "failed": the first leaves the error text empty, the second
 * fills it.
 */
#include "Clock.h"
#include "CycleReceipt.h"
#include "DataModule.h"
#include "PassageReceipt.h"
#include "ReceiptData.h"
#include "ReceiptPrinter.h"
#include "ReportFormat.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The data rows that expect a receipt carry exactly this description; the refusal and exit texts
// in those tables must yield none.
const QString granted = u"Giriş İzni Verildi Teşekkürler"_s;
const QDateTime printedAt(QDate(2026, 12, 20), QTime(21, 49, 43));

// Gives figures whose balance is 1250.5 - 16 = 1234.5, so loaded amount and balance both show the
// thousands point and the decimal comma.
ReceiptFigures ayse()
{
    ReceiptFigures figures;
    figures.firstName = u"Ayşe"_s;
    figures.lastName = u"Yılmaz"_s;
    figures.loaded = 1250.5;
    figures.spent = 16;
    return figures;
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT
private slots:
    void money_data();
    void money();
    void pageCarriesTextsAndFigures();
    void rendersToPdfAndImage();
    void data_data();
    void data();
    void dataReportsDatabaseError();
    void printForRow_data();
    void printForRow();
    void cycleStepReadsTheLocalInstitution_data();
    void cycleStepReadsTheLocalInstitution();
};

void TestReceipt::money_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << u"0,00 TL"_s;
    QTest::newRow("thousands") << 1234.5 << u"1.234,50 TL"_s;
    QTest::newRow("millions") << 1000000.0 << u"1.000.000,00 TL"_s;
    QTest::newRow("negative") << -5.0 << u"-5,00 TL"_s;
    // 0.1 + 0.2 is slightly more than 0.3 in binary floating point; the text must show two rounded
    // decimals and no trace of the rest.
    QTest::newRow("float sum rounded") << 0.1 + 0.2 << u"0,30 TL"_s;
    // -0.001 rounds to zero at two decimals, and the minus sign has to go with it.
    QTest::newRow("no negative zero") << -0.001 << u"0,00 TL"_s;
}

void TestReceipt::money()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::money(amount), expected);
}

void TestReceipt::pageCarriesTextsAndFigures()
{
    const ReportPage page = PassageReceipt::page(u"Velindo A.Ş."_s, ayse(), printedAt);
    // A name that is not on the page yields a marker text instead of a null pointer, so the
    // comparison fails showing which item is absent rather than crashing the test.
    auto textOf = [&page](const QString &name) {
        const ReportItem *item = page.find(name);
        return item ? item->text : u"<missing %1>"_s.arg(name);
    };
    QCOMPARE(textOf(u"institutionTitle"_s), u"Velindo A.Ş."_s);
    QCOMPARE(textOf(u"printedAt"_s), u"20.12.2026 21:49:43"_s);
    QCOMPARE(textOf(u"personName"_s), u"Ayşe Yılmaz"_s);
    QCOMPARE(textOf(u"closingLine"_s), u"AFİYET OLSUN"_s);
    QCOMPARE(textOf(u"loadedCaption"_s), u"Yüklenen"_s);
    QCOMPARE(textOf(u"spentCaption"_s), u"Harcanan"_s);
    QCOMPARE(textOf(u"balanceCaption"_s), u"Düşen Bakiye"_s);
    QCOMPARE(textOf(PassageReceipt::loadedItem), u"1.250,50 TL"_s);
    QCOMPARE(textOf(PassageReceipt::spentItem), u"16,00 TL"_s);
    QCOMPARE(textOf(PassageReceipt::balanceItem), u"1.234,50 TL"_s);

    // Every object lies on the one page, and each value sits on its caption's line.
    const QRectF paper(QPointF(), page.sizeMm);
    // QRectF counts its edges as inside, so an item may touch the paper's border. Checking two
    // opposite corners is enough for an upright rectangle.
    for (const ReportItem &item : page.items) {
        QVERIFY2(paper.contains(item.rect.topLeft()) && paper.contains(item.rect.bottomRight()),
                 qPrintable(item.name));
    }
    // Both lookups can be dereferenced here because the text comparisons above have already found
    // these two items.
    QCOMPARE(page.find(PassageReceipt::balanceItem)->rect.top(),
             page.find(u"balanceCaption"_s)->rect.top());

    // More spent than loaded shows as a negative balance, and a missing name leaves no brackets.
    ReceiptFigures overspent;
    // Only the spent amount is set: with nothing loaded the balance is 0 - 7.25, and both names
    // stay empty.
    overspent.spent = 7.25;
    const ReportPage second = PassageReceipt::page(QString(), overspent, printedAt);
    QCOMPARE(second.find(PassageReceipt::balanceItem)->text, u"-7,25 TL"_s);
    QCOMPARE(second.find(u"personName"_s)->text.trimmed(), QString());
}

void TestReceipt::rendersToPdfAndImage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"fis.pdf"_s);
    QString error;
    QVERIFY2(ReceiptPrinter::writePdf(file, u"Velindo A.Ş."_s, ayse(), printedAt, &error),
             qPrintable(error));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));

    // The pixel size follows from millimetres / 25.4 * dpi: 80 mm gives 639.37 and 90 mm gives
    // 719.29, both cut to whole pixels.
    const QImage image = ReceiptPrinter::toImage(u"Velindo A.Ş."_s, ayse(), printedAt, 203);
    QCOMPARE(image.size(), QSize(639, 719)); // 80 x 90 mm at a receipt printer's 203 dpi
    // Each text leaves ink inside its own rectangle.
    const ReportPage page = PassageReceipt::page(u"Velindo A.Ş."_s, ayse(), printedAt);
    // Pixels per millimetre, about 7.99; item rectangles are in millimetres and the image is in
    // pixels.
    const qreal px = 203 / 25.4;
    for (const ReportItem &item : page.items) {
        if (item.kind != ReportItem::Kind::Text)
            continue;
        const QRect area(QPoint(int(item.rect.left() * px), int(item.rect.top() * px)),
                         QPoint(int(item.rect.right() * px), int(item.rect.bottom() * px)));
        bool ink = false;
        // The right and bottom edges are left out, so an item reaching the paper's edge at pixel
        // 639 is read up to 638, the last column of the image. The search ends at the first dark
        // pixel.
        for (int y = area.top(); y < area.bottom() && !ink; ++y) {
            for (int x = area.left(); x < area.right() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY2(ink, qPrintable(item.name));
    }
}

// The column "due" says whether figures are expected at all. Where it is false, the amounts and
// the name are only fillers that data() never compares.
void TestReceipt::data_data()
{
    QTest::addColumn<QString>("switchValue");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("personCode");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("due");
    QTest::addColumn<double>("loaded");
    QTest::addColumn<double>("spent");
    QTest::addColumn<QString>("name");

    const QDate today(2026, 12, 20);
    // Person 7 loaded 50 for December, 30 for 15-25 December and 20 for November; spent 4.25.
    QTest::newRow("granted entry")
        << u"True"_s << granted << u"7"_s << today << true << 80.0 << 4.25 << u"Ayşe Yılmaz"_s;
    // Both ends of a load's period count: on 31 December only the 50 load is open, and on 15
    // December the 30 load has just begun, giving 80. The spent sum stays 4.25 on each date, since
    // the passages are entered without one.
    QTest::newRow("last day of a load") << u"True"_s << granted << u"7"_s << QDate(2026, 12, 31)
                                        << true << 50.0 << 4.25 << u"Ayşe Yılmaz"_s;
    QTest::newRow("first day of a load") << u"True"_s << granted << u"7"_s << QDate(2026, 12, 15)
                                         << true << 80.0 << 4.25 << u"Ayşe Yılmaz"_s;
    QTest::newRow("loads expired") << u"True"_s << granted << u"7"_s << QDate(2027, 1, 10) << true
                                   << 0.0 << 4.25 << u"Ayşe Yılmaz"_s;
    QTest::newRow("no loads, no passages")
        << u"True"_s << granted << u"9"_s << today << true << 0.0 << 0.0 << u"Can Öztürk"_s;
    // Three passages of 0.1 must give 0.3. Were the prices added up in single precision unrounded,
    // the sum would be off from about the eighth decimal, which the comparison of doubles does not
    // forgive.
    QTest::newRow("single-precision prices")
        << u"True"_s << granted << u"11"_s << today << true << 0.0 << 0.3 << u"Nur Ak"_s;
    QTest::newRow("switch off") << u"False"_s << granted << u"7"_s << today << false << 0.0 << 0.0
                                << QString();
    QTest::newRow("switch on creation")
        << u"Aylık"_s << granted << u"7"_s << today << false << 0.0 << 0.0 << QString();
    QTest::newRow("refused entry") << u"True"_s << u"Giriş Reddedildi"_s << u"7"_s << today << false
                                   << 0.0 << 0.0 << QString();
    QTest::newRow("exit") << u"True"_s << u"Çıkış İzni Verildi Teşekkürler"_s << u"7"_s << today
                          << false << 0.0 << 0.0 << QString();
    QTest::newRow("no person") << u"True"_s << granted << QString() << today << false << 0.0 << 0.0
                               << QString();
    QTest::newRow("person not a number")
        << u"True"_s << granted << u"7a"_s << today << false << 0.0 << 0.0 << QString();
    // Cutting off the fraction would turn 7.5 into person 7, who exists and has loads, so a wrong
    // receipt would come out instead of none.
    QTest::newRow("person with a fraction")
        << u"True"_s << granted << u"7.5"_s << today << false << 0.0 << 0.0 << QString();
    // 4294967303 is 2^32 + 7: squeezed into 32 bits it becomes 7, again an existing person.
    QTest::newRow("person beyond integer")
        << u"True"_s << granted << u"4294967303"_s << today << false << 0.0 << 0.0 << QString();
}

void TestReceipt::data()
{
    QFETCH(QString, switchValue);
    QFETCH(QString, description);
    QFETCH(QString, personCode);
    QFETCH(QDate, today);
    QFETCH(bool, due);
    QFETCH(double, loaded);
    QFETCH(double, spent);
    QFETCH(QString, name);

    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // The same person is known as a floating-point SIRA here, as text in ISLEM and as an integer
    // in PARAYUKLEME, and reading has to bring the three together. The card numbers 107 to 111
    // differ from SIRA, so a lookup by the wrong column finds nobody.
    const QString kart = u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (?, ?, ?, ?)"_s;
    QVERIFY(db.exec(kart, {7.0, 107, u"Ayşe"_s, u"Yılmaz"_s}));
    QVERIFY(db.exec(kart, {9.0, 109, u"Can"_s, u"Öztürk"_s}));
    QVERIFY(db.exec(kart, {11.0, 111, u"Nur"_s, u"Ak"_s}));
    const QString islem = u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD, FIYAT) VALUES (?, ?, ?)"_s;
    QVERIFY(db.exec(islem, {1, u"7"_s, 2.5}));
    QVERIFY(db.exec(islem, {2, u"7"_s, 1.75}));
    QVERIFY(db.exec(islem, {3, u"8"_s, 100.0}));
    // A typed null is bound as NULL; a passage without a price must leave the sum at 2.5 + 1.75 =
    // 4.25. Person 8's 100 must stay out of it as well.
    QVERIFY(db.exec(islem, {4, u"7"_s, QVariant(QMetaType(QMetaType::Double))}));
    for (int i = 5; i <= 7; ++i)
        QVERIFY(db.exec(islem, {i, u"11"_s, 0.1}));
    const QString load
        = u"INSERT INTO PARAYUKLEME (SIRA, KARTID, TARIH, TARIH2, FIYATI) VALUES (?, ?, ?, ?, ?)"_s;
    QVERIFY(db.exec(load, {1, 7, QDate(2026, 12, 1), QDate(2026, 12, 31), 50.0}));
    QVERIFY(db.exec(load, {2, 7, QDate(2026, 12, 15), QDate(2026, 12, 25), 30.0}));
    QVERIFY(db.exec(load, {3, 7, QDate(2026, 11, 1), QDate(2026, 11, 30), 20.0}));
    QVERIFY(db.exec(load, {4, 8, QDate(2026, 12, 1), QDate(2026, 12, 31), 999.0}));
    // Another person's load on the same dates as one of person 7's loads stays apart.
    QVERIFY(db.exec(load, {5, 8, QDate(2026, 12, 15), QDate(2026, 12, 25), 5.0}));

    QString error;
    const std::optional<ReceiptFigures> figures = ReceiptData(db.db()).read(personCode, description,
                                                                            switchValue, today,
                                                                            &error);
    // Checked before the result, since an empty result alone could mean a database error as well
    // as "not due".
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(figures.has_value(), due);
    if (!figures)
        return;
    QCOMPARE(figures->loaded, loaded);
    QCOMPARE(figures->spent, spent);
    QCOMPARE(figures->firstName + u' ' + figures->lastName, name);
}

void TestReceipt::dataReportsDatabaseError()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // Copies of a QSqlDatabase share one connection, so closing this copy closes the one the test
    // database uses.
    QSqlDatabase closed = db.db();
    closed.close();
    QString error;
    QVERIFY(!ReceiptData(closed).read(u"7"_s, granted, u"True"_s, QDate(2026, 12, 20), &error));
    QVERIFY2(error.startsWith(u"Fiş bilgileri okunamadı: "_s), qPrintable(error));
}

// Outcomes come in three kinds, and each pairs with a fixed trace: Printed leaves a file, NotDue
// leaves neither file nor error, Failed leaves an error and no file.
void TestReceipt::printForRow_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("switchValue");
    QTest::addColumn<bool>("closeDatabase");
    QTest::addColumn<ReceiptPrinter::Outcome>("outcome");
    QTest::newRow("granted") << granted << u"True"_s << false << ReceiptPrinter::Outcome::Printed;
    QTest::newRow("refused") << u"Giriş Reddedildi"_s << u"True"_s << false
                             << ReceiptPrinter::Outcome::NotDue;
    QTest::newRow("switch off") << granted << u"False"_s << false
                                << ReceiptPrinter::Outcome::NotDue;
    QTest::newRow("database gone")
        << granted << u"True"_s << true << ReceiptPrinter::Outcome::Failed;
}

void TestReceipt::printForRow()
{
    QFETCH(QString, description);
    QFETCH(QString, switchValue);
    QFETCH(bool, closeDatabase);
    QFETCH(ReceiptPrinter::Outcome, outcome);

    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(db.exec(u"INSERT INTO KART (SIRA, ADI, SOYADI) VALUES (7, 'Ayşe', 'Yılmaz')"_s));
    QVERIFY(db.exec(u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD, FIYAT) VALUES (1, '7', 3)"_s));
    // The rows are entered first and the connection is closed afterwards, so in the "database
    // gone" case only the reading can fail.
    QSqlDatabase connection = db.db();
    if (closeDatabase)
        connection.close();

    QTemporaryDir dir;
    const QString file = dir.filePath(u"fis.pdf"_s);
    QString error;
    QCOMPARE(ReceiptPrinter::printForRow(connection, u"7"_s, description, switchValue, u"Kurum"_s,
                                         printedAt, ReceiptPrinter::pdfOutput(file), &error),
             outcome);
    // The file must exist exactly when the outcome is Printed; a receipt that is not due or has
    // failed may not leave a started PDF behind.
    QCOMPARE(QFileInfo::exists(file), outcome == ReceiptPrinter::Outcome::Printed);
    QCOMPARE(error.isEmpty(), outcome != ReceiptPrinter::Outcome::Failed);
}

// The sign-in may point the main connection at a host; the receipt switch and the title still
// come from the institution record of the local file.
void TestReceipt::cycleStepReadsTheLocalInstitution_data()
{
    QTest::addColumn<QString>("localSwitch");
    QTest::addColumn<QString>("hostSwitch");
    QTest::addColumn<bool>("printed");
    QTest::newRow("on here, off on the host") << u"True"_s << u"False"_s << true;
    QTest::newRow("off here, on on the host") << u"False"_s << u"True"_s << false;
}

void TestReceipt::cycleStepReadsTheLocalInstitution()
{
    QFETCH(QString, localSwitch);
    QFETCH(QString, hostSwitch);
    QFETCH(bool, printed);
    // The person and the passage exist only on the host, the institution on both sides. The two
    // institutions differ in switch and title, so the result shows which record was read.
    TestDatabase local;
    TestDatabase host;
    QVERIFY2(local.isValid() && host.isValid(), qPrintable(local.errorText() + host.errorText()));
    const QString insert = u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, FAIZTIPI) VALUES (1, ?, ?)"_s;
    QVERIFY(local.exec(insert, {u"Yerel Kurum"_s, localSwitch}));
    QVERIFY(host.exec(insert, {u"Ana Makina Kurumu"_s, hostSwitch}));
    QVERIFY(host.exec(u"INSERT INTO KART (SIRA, ADI, SOYADI) VALUES (7, 'Ayşe', 'Yılmaz')"_s));
    QVERIFY(host.exec(u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD, ACIKLAMA, FIYAT)"
                      " VALUES (1, '7', ?, 3)"_s,
                      {granted}));

    DataModule dm(local.settings());
    QString error;
    // Order matters: open() starts from the local settings, and openDatabaseAt() then points the
    // main connection at the host, as a sign-in would. The institution code set next matches the
    // record in both databases.
    QVERIFY2(dm.open(&error), qPrintable(error));
    QVERIFY2(dm.openDatabaseAt(QString(), host.path(), &error), qPrintable(error));
    dm.session().activeInstitutionCode = u"1"_s;
    // Stands in for the printer: the title is set only if the step hands over a page, so an unset
    // value proves that nothing was printed.
    std::optional<QString> title;
    const auto output = [&title](const ReportPage &page, QString *) {
        const ReportItem *item = page.find(u"institutionTitle"_s);
        title = item ? item->text : QString();
        return ReceiptPrinter::Outcome::Printed;
    };
    const Clock clock;
    const auto step = CycleReceipt::step(dm, clock, output);
    // The step has to succeed in both rows, as a switch that is off is no error; only whether a
    // page arrived tells them apart.
    QVERIFY2(step(1, &error), qPrintable(error));
    QCOMPARE(title.has_value(), printed);
    if (printed)
        QCOMPARE(*title, u"Yerel Kurum"_s);
}

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
