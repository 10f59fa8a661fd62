// libFuzzer target: the paste boxes' line splitting. Any text splits into lines that hold no
// line break, and lines joined for a box split back into the same lines.

#include "PastedLines.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : pastedLines(text)) {
        if (line.contains(u'\n') || line.contains(u'\r'))
            std::abort();
    }
    // Lines as a person types them: split at zero bytes, no line breaks inside.
    QStringList lines = text.split(QChar(0));
    for (QString &line : lines)
        line.remove(u'\n').remove(u'\r');
    if (text.isEmpty())
        lines.clear();
    if (pastedLines(pasteText(lines)) != lines)
        std::abort();
    return 0;
}
