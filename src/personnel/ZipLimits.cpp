#include "ZipLimits.h"

using namespace Qt::StringLiterals;

namespace ZipLimits {

namespace {

constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kMaxCommentSize = 0xFFFF;
constexpr qsizetype kEntryHeaderSize = 46;
constexpr int kMaxEntries = 10000;

// Starts at the highest byte: 50 4B 05 06 gives 0x06054B50. The caller must make sure that all the
// bytes lie within `data`.
quint32 readLe(QByteArrayView data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data.at(at + i));
    return value;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString notSpreadsheetText()
{
    return u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil."_s;
}

} // namespace

bool check(QByteArrayView data, qint64 unpackedBytes, QString *error)
{
    if (data.size() < kEndRecordSize)
        return fail(error, notSpreadsheetText());
    qsizetype end = -1;
    const qsizetype lowest = qMax<qsizetype>(0, data.size() - kEndRecordSize - kMaxCommentSize);
    for (qsizetype at = data.size() - kEndRecordSize; at >= lowest; --at) {
        if (readLe(data, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(error, notSpreadsheetText());
    const quint32 entries = readLe(data, end + 10, 2);
    const quint32 directorySize = readLe(data, end + 12, 4);
    const quint32 directoryOffset = readLe(data, end + 16, 4);
    if (entries > kMaxEntries || qint64(directoryOffset) + directorySize > end)
        return fail(error, notSpreadsheetText());

    qint64 total = 0;
    qsizetype at = directoryOffset;
    // The unpacker reads every entry the directory holds, whatever the count says: each of
    // them is bounded, also those past the count.
    for (quint32 i = 0; i < entries || (at + 4 <= end && readLe(data, at, 4) == 0x02014b50); ++i) {
        if (i >= kMaxEntries || at + kEntryHeaderSize > end || readLe(data, at, 4) != 0x02014b50)
            return fail(error, notSpreadsheetText());
        // The reader takes the packed size at its word and makes room for it: a size beyond the
        // file asked for gigabytes.
        const quint32 packed = readLe(data, at + 20, 4);
        const quint32 localHeader = readLe(data, at + 42, 4);
        if (qint64(localHeader) + 30 + packed > end)
            return fail(error, notSpreadsheetText());
        const quint32 unpacked = readLe(data, at + 24, 4);
        // 0xFFFFFFFF stands for a size given in a 64-bit extension: over any limit anyway.
        total += unpacked;
        if (unpacked == 0xFFFFFFFFu || total > unpackedBytes)
            return fail(error, u"Dosya açıldığında çok büyük (en çok %1 MB): okunmadı."_s.arg(
                                   unpackedBytes >> 20));
        at += kEntryHeaderSize + readLe(data, at + 28, 2) + readLe(data, at + 30, 2)
              + readLe(data, at + 32, 2);
    }
    return true;
}

} // namespace ZipLimits
