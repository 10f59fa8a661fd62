#pragma once

#include <QString>

// A bounded check that a database server answers on a host before Firebird is asked to attach
// there: Firebird's own connect to a host that drops packets waits for the kernel's retries
// (over two minutes), whereas this gives up after the time set in HostConnectTimeoutMs.
namespace HostProbe {

// Firebird's default port.
constexpr int kDefaultPort = 3050;

// Splits "host/port" (Firebird's way of naming a port) into host and port; a name without a
// port gets `port`, or kDefaultPort when `port` is 0.
void splitHost(const QString &name, int port, QString *host, int *resolvedPort);

// True when a TCP connection to host:port opens within `timeoutMs`. Otherwise false and a
// Turkish reason in `error`.
bool reachable(const QString &host, int port, int timeoutMs, QString *error);

// True when the database server at host:port lets this client attach to `path` within
// `timeoutMs` (rounded up to whole seconds, Firebird's unit), handshake included: a peer that
// accepts the connection and never answers would otherwise hold the attach for minutes. The
// probe detaches at once. Otherwise false and a Turkish reason in `error`.
bool attaches(const QString &host, int port, const QString &path, const QString &user,
              const QString &password, int timeoutMs, QString *error);

} // namespace HostProbe
