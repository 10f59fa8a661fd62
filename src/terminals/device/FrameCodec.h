#pragma once

#include <QByteArray>
#include <QJsonObject>

// Frames of our terminal protocol: a 4-byte big-endian length, then that many bytes of one
// compact UTF-8 JSON object. The decoder takes bytes as they arrive, in any split, and never
// holds more than one frame's worth beyond what it was given.
class FrameCodec
{
public:
    static constexpr qsizetype MaxFrameBytes = 1024 * 1024;
    static constexpr qsizetype HeaderBytes = 4;

    enum class Result {
        Incomplete, // more bytes are needed
        Frame,      // `message` holds the next message
        Malformed,  // a frame of acceptable length that is not a JSON object; it was skipped
        TooLarge,   // a length of 0 or above the limit: the stream is lost, close the connection
        Skipped,    // a frame above the caller's own limit: its bytes are dropped as they come
    };

    // Empty when the encoded message would exceed the limit.
    static QByteArray encode(const QJsonObject &message);

    void append(const QByteArray &bytes);
    // The next message. A frame longer than `largest` (but within the protocol's limit) is not
    // kept: its bytes are dropped as they arrive, so it costs no memory, and the frames after it
    // are read as usual.
    Result next(QJsonObject &message, qsizetype largest = MaxFrameBytes);
    // Bytes of a skipped frame still to come.
    qsizetype skipping() const { return m_skip; }
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_skip = 0;
    bool m_lost = false;
};
