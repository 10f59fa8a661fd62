/*
 * Checks that FrameCodec turns JSON objects into frames of a 4-byte big-endian length plus a body,
 * and turns a byte stream back into objects. Each test feeds bytes with append() and drains them
 * with next(), whose result tells a frame, a wait for more bytes, a bad frame or a skip.
 * rawFrame() builds by hand the frames that encode() would not make. The codec keeps its state
 * between calls, so each test row starts with a new one.
 */
#include "FrameCodec.h"

#include <QJsonArray>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {
QByteArray rawFrame(const QByteArray &body, qint64 declaredLength = -1)
{
    // A negative value asks for the true size. The parameter is 64 bits wide so that 0xffffffff
    // stays 4294967295 here and is not mistaken for -1.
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
    void framesAboveTheCallersLimitAreSkipped_data();
    void framesAboveTheCallersLimitAreSkipped();
};

void TestFrameCodec::splitAnywhere_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("three bytes") << 3;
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
        // Asked before each piece is added, so the byte-by-byte row covers each incomplete state:
        // nothing at all, part of the header, the header alone, part of the body.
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
    // The cut leaves the first frame whole and the second two bytes short, so one append() yields
    // a frame and then a wait.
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
    // A length of 0 gives the same result as one that is too long.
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
    // A malformed body still has a usable length, so the next frame is found. After TooLarge the
    // codec keeps giving that result, even with a good frame behind it.
    QCOMPARE(codec.next(decoded), goesOn ? FrameCodec::Result::Frame : FrameCodec::Result::TooLarge);
}

void TestFrameCodec::oversizedMessageIsNotEncoded()
{
    // The JSON around the text takes 8 bytes: this body is 8 over the limit, and the one below,
    // with 16 fewer characters, is 8 under it.
    const QString big(FrameCodec::MaxFrameBytes, u'x');
    QVERIFY(FrameCodec::encode({{u"t"_s, big}}).isEmpty());
    const QString fits(FrameCodec::MaxFrameBytes - 16, u'x');
    QVERIFY(!FrameCodec::encode({{u"t"_s, fits}}).isEmpty());
}

void TestFrameCodec::framesAboveTheCallersLimitAreSkipped_data()
{
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("at the limit, whole") << 256 << 0 << false;
    QTest::newRow("one over, whole") << 257 << 0 << true;
    QTest::newRow("one over, byte by byte") << 257 << 1 << true;
    QTest::newRow("far over, in packets") << 300'000 << 1500 << true;
    QTest::newRow("the protocol's limit, header split")
        << int(FrameCodec::MaxFrameBytes) << 3 << true;
}

// A frame longer than the caller takes is dropped as it arrives, in whatever pieces, never held
// whole; the frame after it comes out as usual.
void TestFrameCodec::framesAboveTheCallersLimitAreSkipped()
{
    QFETCH(int, bodyBytes);
    QFETCH(int, chunk);
    QFETCH(bool, skipped);
    constexpr qsizetype limit = 256;
    const QJsonObject after{{u"event"_s, u"RecordWaiting"_s}};
    const QByteArray prefix = R"({"pad":")";
    // The prefix is 8 bytes and the ending 2, so 256 asked for gives 246 x's and a body of exactly
    // 256 bytes.
    const QByteArray body = prefix + QByteArray(bodyBytes - prefix.size() - 2, 'x') + "\"}";
    const QByteArray bytes = rawFrame(body) + FrameCodec::encode(after);
    const qsizetype step = chunk > 0 ? chunk : bytes.size();
    FrameCodec codec;
    int skips = 0;
    QList<QJsonObject> frames;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        codec.append(bytes.mid(at, step));
        QVERIFY(codec.skipping() <= bodyBytes);
        // One append() can finish several frames. With a body of 257 bytes sent whole, next()
        // gives Skipped, then Frame, then Incomplete, which ends the loop.
        for (;;) {
            QJsonObject decoded;
            const FrameCodec::Result result = codec.next(decoded, limit);
            if (result == FrameCodec::Result::Incomplete)
                break;
            if (result == FrameCodec::Result::Skipped)
                ++skips;
            else if (result == FrameCodec::Result::Frame)
                frames.append(decoded);
            else
                QFAIL("neither a frame nor a skip");
        }
    }
    QCOMPARE(skips, skipped ? 1 : 0);
    // A body of 256 is still within the limit and counts as a frame beside `after`; a longer one
    // leaves only `after`.
    QCOMPARE(frames.size(), skipped ? 1 : 2);
    QCOMPARE(frames.last(), after);
    QCOMPARE(codec.skipping(), 0);
}

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
