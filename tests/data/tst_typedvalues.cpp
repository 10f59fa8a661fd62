/*
 * Checks how amounts, times and dates typed by an operator become values, and how values become
 * text. Each test pairs a table of rows with one call and compares the result. Empty input is
 * expected to give a null value and not zero, and unreadable input is told apart from it by a
 * success flag where the function has one. The text side uses the Turkish form, with points
 * between thousands and a comma before the decimals.
 */
#include "DisplayFormats.h"
#include "TypedValues.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test finds the rows for a test by the suffix _data, so a pair has to be renamed together.
class TestTypedValues : public QObject
{
    Q_OBJECT
private slots:
    void amountText_data();
    void amountText();
    void readAmount_data();
    void readAmount();
    void readTime_data();
    void readTime();
    void readDate_data();
    void readDate();
    void shownText_data();
    void shownText();
};

void TestTypedValues::amountText_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("grouped, two decimals") << QVariant(1234567.5) << u"1.234.567,50"_s;
    QTest::newRow("negative") << QVariant(-1234.5) << u"-1.234,50"_s;
    QTest::newRow("zero") << QVariant(0.0) << u"0,00"_s;
    // It rounds to zero at two decimals, and the minus sign has to go with it.
    QTest::newRow("tiny negative is no minus zero") << QVariant(-0.001) << u"0,00"_s;
    // 2.675 has no exact double and is stored slightly below, so a value just above the half is
    // used to make 2,68 certain.
    QTest::newRow("rounded to kuruş") << QVariant(2.675000001) << u"2,68"_s;
    QTest::newRow("null is empty") << QVariant(QMetaType::fromType<double>()) << QString();
}

void TestTypedValues::amountText()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, text);
    QCOMPARE(TypedValues::amountText(amount), text);
}

void TestTypedValues::readAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("amount");
    // With a comma present the points only group: "1.234,50" is 1234.5. In " 12.5 " there is no
    // comma and the point is the decimal mark; blanks around it are ignored.
    QTest::newRow("as shown") << u"1.234,50"_s << true << QVariant(1234.5);
    QTest::newRow("no grouping") << u"1234,5"_s << true << QVariant(1234.5);
    QTest::newRow("point as decimal mark") << u" 12.5 "_s << true << QVariant(12.5);
    QTest::newRow("negative") << u"-3,00"_s << true << QVariant(-3.0);
    QTest::newRow("empty is null") << u"  "_s << true << QVariant(QMetaType::fromType<double>());
    QTest::newRow("letters") << u"on lira"_s << false << QVariant();
    QTest::newRow("two decimal marks") << u"1,2,3"_s << false << QVariant();
    // Qt's own number parsing accepts "inf", so the result has to be checked for being finite.
    QTest::newRow("not finite") << u"inf"_s << false << QVariant();
}

void TestTypedValues::readAmount()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QVariant, amount);
    // Starts as the opposite of what is expected, so a function that never sets the flag fails the
    // test.
    bool read = !ok;
    const QVariant value = TypedValues::readAmount(typed, &read);
    QCOMPARE(read, ok);
    QCOMPARE(value.isNull(), amount.isNull());
    // A null value would turn into 0 here, so nullness is compared above and numbers only where
    // there is one.
    if (ok && !amount.isNull())
        QCOMPARE(value.toDouble(), amount.toDouble());
}

void TestTypedValues::readTime_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QTime>("time");
    QTest::newRow("hours and minutes") << u"08:30"_s << true << QTime(8, 30);
    QTest::newRow("one-digit hour") << u"8:30"_s << true << QTime(8, 30);
    QTest::newRow("with seconds") << u"23:59:59"_s << true << QTime(23, 59, 59);
    // The time is null here as it is for unreadable input; the flag alone tells the two apart.
    QTest::newRow("empty is null") << QString() << true << QTime();
    QTest::newRow("hour 24") << u"24:00"_s << false << QTime();
    QTest::newRow("minute 60") << u"10:60"_s << false << QTime();
    // Without colons exactly four or six digits are read, two for each part: "083015" is 08:30:15,
    // while the three digits of "830" are refused.
    QTest::newRow("number pad: four digits") << u"0600"_s << true << QTime(6, 0);
    QTest::newRow("number pad: six digits") << u"083015"_s << true << QTime(8, 30, 15);
    QTest::newRow("number pad: hour 25") << u"2500"_s << false << QTime();
    QTest::newRow("three digits") << u"830"_s << false << QTime();
    QTest::newRow("a date") << u"01.02.2026"_s << false << QTime();
}

void TestTypedValues::readTime()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QTime, time);
    bool read = !ok;
    const QVariant value = TypedValues::readTime(typed, &read);
    QCOMPARE(read, ok);
    QCOMPARE(value.toTime(), time);
    // The value goes back to text in its full form: "8:30" returns as "08:30", and seconds appear
    // only when they are not zero.
    if (ok)
        QCOMPARE(TypedValues::timeText(value),
                 typed.isEmpty() ? QString()
                                 : time.toString(time.second() ? u"HH:mm:ss"_s : u"HH:mm"_s));
}

void TestTypedValues::readDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::newRow("with points") << u"05.01.2027"_s << QDate(2027, 1, 5);
    QTest::newRow("one-digit day and month") << u" 5.1.2027 "_s << QDate(2027, 1, 5);
    QTest::newRow("number pad: eight digits") << u"05012027"_s << QDate(2027, 1, 5);
    // Eight digits split well into 31.02.2027, but February has no such day, so the date is
    // invalid.
    QTest::newRow("number pad: no such day") << u"31022027"_s << QDate();
    QTest::newRow("six digits") << u"050127"_s << QDate();
    // readDate has no success flag: empty and unreadable input both give a null date.
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("words") << u"bugün"_s << QDate();
}

void TestTypedValues::readDate()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QCOMPARE(TypedValues::readDate(typed), date);
}

// How a stored value reads on a grid, the SQL screen and in a message: the dates and times as
// the operator types them, a text BLOB as its text.
void TestTypedValues::shownText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << QVariant(QDate(2027, 1, 5)) << u"05.01.2027"_s;
    // Unlike timeText, this keeps the seconds even when they are zero.
    QTest::newRow("time, seconds kept") << QVariant(QTime(8, 5, 0)) << u"08:05:00"_s;
    QTest::newRow("afternoon, no AM/PM") << QVariant(QTime(16, 59, 3)) << u"16:59:03"_s;
    QTest::newRow("date and time")
        << QVariant(QDateTime(QDate(2027, 1, 5), QTime(16, 59, 3))) << u"05.01.2027 16:59:03"_s;
    QTest::newRow("text BLOB as UTF-8")
        << QVariant(u"Geçiş Hakkı Yok"_s.toUtf8()) << u"Geçiş Hakkı Yok"_s;
    QTest::newRow("null date") << QVariant(QMetaType::fromType<QDate>()) << QString();
    QTest::newRow("no value") << QVariant() << QString();
    // A whole number gets no points between thousands, unlike an amount.
    QTest::newRow("number") << QVariant(qint64(1234567)) << u"1234567"_s;
}

void TestTypedValues::shownText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormats::valueText(value), text);
}

QTEST_GUILESS_MAIN(TestTypedValues)
#include "tst_typedvalues.moc"
