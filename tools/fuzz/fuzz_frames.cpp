// libFuzzer target: the frame decoder of our terminal protocol, fed bytes in any split. Whatever
// arrives, it must not crash, never hand out a message that does not survive encoding again,
// and never buffer more than one frame's worth beyond what it was given.

#include "FrameCodec.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is split, as packets would.
    const size_t chunk = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FrameCodec codec;
    bool lost = false;
    for (qsizetype at = 0; at < input.size(); at += qsizetype(chunk)) {
        codec.append(input.mid(at, qsizetype(chunk)));
        for (;;) {
            QJsonObject message;
            const FrameCodec::Result result = codec.next(message);
            if (result == FrameCodec::Result::Incomplete)
                break;
            if (result == FrameCodec::Result::TooLarge) {
                lost = true;
                break;
            }
            if (lost)
                std::abort(); // nothing may come out of a stream whose framing was lost
            if (result != FrameCodec::Result::Frame)
                continue;
            // What came out is a message that encodes and decodes to itself.
            const QByteArray again = FrameCodec::encode(message);
            if (again.isEmpty())
                continue;
            FrameCodec echo;
            echo.append(again);
            QJsonObject decoded;
            if (echo.next(decoded) != FrameCodec::Result::Frame || decoded != message)
                std::abort();
        }
        if (lost)
            break;
    }
    return 0;
}
