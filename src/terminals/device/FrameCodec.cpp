#include "FrameCodec.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

QByteArray FrameCodec::encode(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (body.size() > MaxFrameBytes)
        return {};
    // The length counts the body alone: {"a":1} has 7 bytes, giving 00 00 00 07 and a frame of 11.
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

void FrameCodec::append(const QByteArray &bytes)
{
    if (m_lost)
        return;
    const qsizetype dropped = qMin(m_skip, bytes.size());
    m_skip -= dropped;
    m_buffer.append(QByteArrayView(bytes).sliced(dropped));
}

FrameCodec::Result FrameCodec::next(QJsonObject &message, qsizetype largest)
{
    if (m_lost)
        return Result::TooLarge;
    if (m_buffer.size() < HeaderBytes)
        return Result::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    if (length == 0 || length > quint32(MaxFrameBytes)) {
        // Nothing after a bad length can be trusted to start a frame.
        m_lost = true;
        m_buffer.clear();
        return Result::TooLarge;
    }
    if (qsizetype(length) > largest) {
        const qsizetype frame = HeaderBytes + qsizetype(length);
        const qsizetype here = qMin(frame, m_buffer.size());
        m_buffer.remove(0, here);
        m_skip = frame - here;
        return Result::Skipped;
    }
    if (m_buffer.size() < HeaderBytes + qsizetype(length))
        return Result::Incomplete;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer.mid(HeaderBytes, length),
                                                           &error);
    m_buffer.remove(0, HeaderBytes + length);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Result::Malformed;
    message = document.object();
    return Result::Frame;
}

void FrameCodec::clear()
{
    m_buffer.clear();
    m_skip = 0;
    m_lost = false;
}
