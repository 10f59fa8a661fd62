/*
 * Checks the XML document built for one SMS in two ways: byte for byte for a simple message, and
 * by parsing it again for difficult texts. Reading back proves that the escaping loses nothing,
 * while a byte pattern per row fixes how the text is written. User and dealer code travel joined
 * by a dash in one element, and outer blanks of message and number are dropped.
 */
#include "SmsRequestBody.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The texts of the leaf elements of a body, by name, as an XML reader reads them back; empty
// when the body is not well-formed.
QMap<QString, QString> readBack(const QByteArray &body)
{
    // An element without text gets no entry, and value() then returns an empty string, which is
    // what the empty message row expects.
    QMap<QString, QString> texts;
    QXmlStreamReader reader(body);
    QString name;
    while (!reader.atEnd()) {
        // Text is added to the element started last. It is appended because a reader may deliver
        // one text in several pieces.
        reader.readNext();
        if (reader.isStartElement())
            name = reader.name().toString();
        else if (reader.isCharacters())
            texts[name] += reader.text().toString();
    }
    // An empty map marks a malformed body, which the test checks before looking at single texts.
    if (reader.hasError())
        return {};
    return texts;
}
} // namespace

class TestSmsRequestBody : public QObject
{
    Q_OBJECT
private slots:
    void bodyIsExactlyTheGatewayDocument();
    void textsReadBackAsSent_data();
    void textsReadBackAsSent();
};

// Fixes the element order, the empty elements at the end and the absence of any whitespace between
// elements. User abc and dealer code 12 become abc-12.
void TestSmsRequestBody::bodyIsExactlyTheGatewayDocument()
{
    const QByteArray body = smsRequestBody({u"abc"_s, u"gizli"_s, u"12"_s}, u"  Merhaba  "_s,
                                           u" 05321234567 "_s);
    QCOMPARE(body, QByteArray("<MainmsgBody><UserName>abc-12</UserName><PassWord>gizli</PassWord>"
                              "<Action>1</Action><Messages><Message><Mesgbody>Merhaba</Mesgbody>"
                              "<Number>05321234567</Number></Message></Messages>"
                              "<Originator></Originator><SDate></SDate></MainmsgBody>"));
}

void TestSmsRequestBody::textsReadBackAsSent_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("dealer");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("userName");    // as the gateway reads it
    QTest::addColumn<QString>("messageSent"); // as the gateway reads it
    QTest::addColumn<QString>("numberSent");
    QTest::addColumn<QByteArray>("bodyHas"); // bytes the body must hold

    // The dash stays even when there is nothing behind it.
    QTest::newRow("empty dealer code")
        << u"abc"_s << QString() << u"p"_s << u"x"_s << u"1"_s << u"abc-"_s << u"x"_s << u"1"_s
        << QByteArray("<UserName>abc-</UserName>");
    // The message even contains its own closing tag; unescaped, it would end the element early.
    QTest::newRow("markup in every text")
        << u"a&b"_s << u"<1>"_s << u"p<&>w"_s << u"Fiyat < 5 & indirim > 2 </Mesgbody>"_s
        << u"<Number>"_s << u"a&b-<1>"_s << u"Fiyat < 5 & indirim > 2 </Mesgbody>"_s
        << u"<Number>"_s << QByteArray("<Mesgbody>Fiyat &lt; 5 &amp; indirim &gt; 2");
    // Only outer blanks go: the two blanks inside the message and the leading 0 of the number
    // remain.
    QTest::newRow("inner blanks and a leading 0 kept")
        << u"u"_s << u"7"_s << u"p"_s << u" iki  boşluk "_s << u"  0532 123 45 67  "_s << u"u-7"_s
        << u"iki  boşluk"_s << u"0532 123 45 67"_s << QByteArray("<Number>0532 123 45 67</Number>");
    QTest::newRow("Turkish letters in UTF-8")
        << u"şükrü"_s << u"İ1"_s << u"ğ"_s << u"Çıkış İzni Öğle"_s << u"5"_s << u"şükrü-İ1"_s
        << u"Çıkış İzni Öğle"_s << u"5"_s << QByteArray("\xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f");
    QTest::newRow("empty message") << u"u"_s << u"1"_s << u"p"_s << u"   "_s << u"5"_s << u"u-1"_s
                                   << QString() << u"5"_s << QByteArray("<Mesgbody></Mesgbody>");
    // An XML reader turns a raw CR LF into a single LF, so the CR survives only if it is written
    // as a character reference. Quotes need no escaping inside element text.
    QTest::newRow("line ends and quotes")
        << u"u"_s << u"1"_s << u"p"_s << u"bir\r\niki \"üç\" 'dört'"_s << u"5"_s << u"u-1"_s
        << u"bir\r\niki \"üç\" 'dört'"_s << u"5"_s << QByteArray("\"\xc3\xbc\xc3\xa7\" 'd");
    // U+0001, U+0000 and U+FFFF are dropped one by one and the text after them is kept, so a, b, c
    // and d come back as abcd.
    QTest::newRow("characters no XML document can hold are left out")
        << u"u"_s << u"1"_s << u"p"_s << u"a\u0001b\u0000c\uffffd"_s << u"5"_s << u"u-1"_s
        << u"abcd"_s << u"5"_s << QByteArray("<Mesgbody>abcd</Mesgbody>");
}

void TestSmsRequestBody::textsReadBackAsSent()
{
    QFETCH(QString, user);
    QFETCH(QString, dealer);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, number);
    QFETCH(QString, userName);
    QFETCH(QString, messageSent);
    QFETCH(QString, numberSent);
    QFETCH(QByteArray, bodyHas);

    const QByteArray body = smsRequestBody({user, password, dealer}, message, number);
    // On failure the body itself is printed, as the row name alone would not show what was built.
    QVERIFY2(body.contains(bodyHas), body.constData());
    QVERIFY(!body.startsWith("<?xml"));
    const QMap<QString, QString> texts = readBack(body);
    QVERIFY2(!texts.isEmpty(), body.constData());
    QCOMPARE(texts.value(u"UserName"_s), userName);
    QCOMPARE(texts.value(u"PassWord"_s), password);
    QCOMPARE(texts.value(u"Mesgbody"_s), messageSent);
    QCOMPARE(texts.value(u"Number"_s), numberSent);
    QCOMPARE(texts.value(u"Action"_s), u"1"_s);
}

QTEST_GUILESS_MAIN(TestSmsRequestBody)
#include "tst_smsrequestbody.moc"
