/*
 * Checks the framing of JSON messages: a 4-byte big-endian length, then that many bytes of body.
 * Bytes go in through append() and messages come out through next(), which reports an incomplete,
 * whole, malformed or too large frame. The tests cut, join and damage frames to show what the
 * codec keeps between calls.
 */
#include "FrameCodec.h"

#include <QJsonArray>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {
// A negative declaredLength means the body's real size. Any other value goes into the header as it
// is, so a header can lie: rawFrame("{}", 0xffffffffu) announces 4294967295 bytes and carries two.
QByteArray rawFrame(const QByteArray &body, qint64 declaredLength = -1)
{
    if (declaredLength < 0)
        declaredLength = body.size();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(declaredLength), frame.data());
    return frame + body;
}
} // namespace

class TestFrameCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitAnywhere_data();
    void splitAnywhere();
    void joinedFrames();
    void badFrames_data();
    void badFrames();
    void oversizedMessageIsNotEncoded();
};

void TestFrameCodec::splitAnywhere_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("three bytes") << 3;
    // Four bytes is the header's size, so the first piece is the length alone and the body starts
    // with the second.
    QTest::newRow("header split from body") << 4;
    QTest::newRow("all at once") << 0;
}

// A frame arrives in pieces of any size and comes out whole, Turkish text intact.
void TestFrameCodec::splitAnywhere()
{
    QFETCH(int, chunk);
    const QJsonObject message{{u"op"_s, u"WriteUser"_s}, {u"name"_s, u"Çağrı Işık Şimşek"_s}};
    const QByteArray frame = FrameCodec::encode(message);
    const qsizetype step = chunk > 0 ? chunk : frame.size();
    FrameCodec codec;
    QJsonObject decoded;
    for (qsizetype at = 0; at < frame.size(); at += step) {
        // Asked before each piece is added, so the codec must answer Incomplete with nothing, with
        // part of a header and with part of a body, and keep what it has.
        QCOMPARE(codec.next(decoded), FrameCodec::Result::Incomplete);
        codec.append(frame.mid(at, step));
    }
    QCOMPARE(codec.next(decoded), FrameCodec::Result::Frame);
    QCOMPARE(decoded, message);
    QCOMPARE(codec.next(decoded), FrameCodec::Result::Incomplete);
}

void TestFrameCodec::joinedFrames()
{
    FrameCodec codec;
    const QJsonObject first{{u"id"_s, 1}}, second{{u"id"_s, 2}};
    const QByteArray both = FrameCodec::encode(first) + FrameCodec::encode(second);
    // Two bytes short: the first frame is whole and the second is not. Taking the first out must
    // leave the rest of the second in place, since the last two bytes alone complete it.
    codec.append(both.left(both.size() - 2));
    QJsonObject decoded;
    QCOMPARE(codec.next(decoded), FrameCodec::Result::Frame);
    QCOMPARE(decoded, first);
    QCOMPARE(codec.next(decoded), FrameCodec::Result::Incomplete);
    codec.append(both.right(2));
    QCOMPARE(codec.next(decoded), FrameCodec::Result::Frame);
    QCOMPARE(decoded, second);
}

void TestFrameCodec::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FrameCodec::Result>("result");
    QTest::addColumn<bool>("goesOn"); // a good frame after it still decodes

    QTest::newRow("not JSON") << rawFrame("{op:") << FrameCodec::Result::Malformed << true;
    QTest::newRow("JSON array") << rawFrame("[1,2]") << FrameCodec::Result::Malformed << true;
    QTest::newRow("zero length") << rawFrame({}, 0) << FrameCodec::Result::TooLarge << false;
    // Refused on the header alone: the 4 GiB body is never waited for nor buffered.
    QTest::newRow("4 GiB declared")
        << rawFrame("{}", 0xffffffffu) << FrameCodec::Result::TooLarge << false;
    QTest::newRow("one byte over the limit")
        << rawFrame("{}", quint32(FrameCodec::MaxFrameBytes + 1)) << FrameCodec::Result::TooLarge
        << false;
}

void TestFrameCodec::badFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FrameCodec::Result, result);
    QFETCH(bool, goesOn);
    FrameCodec codec;
    codec.append(bytes);
    QJsonObject decoded;
    QCOMPARE(codec.next(decoded), result);
    codec.append(FrameCodec::encode({{u"op"_s, u"Hello"_s}}));
    // A malformed body has a valid length, so the codec can step over it to the next frame. After
    // a refused length the start of the next frame is unknown, and the codec keeps answering
    // TooLarge even though a good frame was added.
    QCOMPARE(codec.next(decoded), goesOn ? FrameCodec::Result::Frame : FrameCodec::Result::TooLarge);
}

void TestFrameCodec::oversizedMessageIsNotEncoded()
{
    // The limit counts more than the text: {"t":""} alone takes 8 bytes, so a text of
    // MaxFrameBytes is over it. Sparing 16 leaves room for them.
    const QString big(FrameCodec::MaxFrameBytes, u'x');
    QVERIFY(FrameCodec::encode({{u"t"_s, big}}).isEmpty());
    const QString fits(FrameCodec::MaxFrameBytes - 16, u'x');
    QVERIFY(!FrameCodec::encode({{u"t"_s, fits}}).isEmpty());
}

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
