#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Writing a whole export in one go, shared by the text exporters.
namespace ExportText {

inline bool writeAll(QIODevice &device, const QByteArray &bytes, QString *error)
{
    if (device.write(bytes) == bytes.size())
        return true;
    if (error)
        *error = QStringLiteral("Dosya yazılamadı: ") + device.errorString();
    return false;
}

} // namespace ExportText
