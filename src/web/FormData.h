#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Reading what a browser sends: a form posted as application/x-www-form-urlencoded, a query
// string, a cookie.
namespace FormData {

// The fields of `encoded` ("a=1&b=%C3%A7"), or none with a Turkish `error` when a field is not
// valid UTF-8 or an escape is broken. A field given twice keeps its first value.
std::optional<QHash<QString, QString>> parse(const QByteArray &encoded, QString *error);

// The value of cookie `name` in a Cookie header, empty when absent.
QByteArray cookie(const QByteArray &header, const QByteArray &name);

} // namespace FormData
