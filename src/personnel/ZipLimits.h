#pragma once

#include <QByteArrayView>
#include <QString>

// A zipped spreadsheet unpacks every part into memory. Before that happens, the sizes its
// central directory declares are added up, so that a small file that unpacks to gigabytes is
// refused while it is still small.
namespace ZipLimits {

// True when `data` is a zip archive whose parts together declare at most `unpackedBytes`.
// False with a Turkish message in `error` otherwise.
bool check(QByteArrayView data, qint64 unpackedBytes, QString *error);

} // namespace ZipLimits
