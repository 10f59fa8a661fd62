#pragma once

#include <QtGlobal>

// What one client may cost the web view. Qt HTTP Server bounds none of these itself.
namespace WebLimits {

// A request head (request line and headers) larger than this is refused.
inline constexpr qint64 kHeadBytes = 8 * 1024;
// The only body the view takes is the sign-in form.
inline constexpr qint64 kBodyBytes = 4 * 1024;
// Bytes held unread for one connection: a client cannot make the server keep more.
inline constexpr qint64 kReadBuffer = 16 * 1024;
// A request must have arrived whole this long after its first byte (slow clients).
inline constexpr int kRequestMs = 10'000;
// A connection with no request under way is closed after this long.
inline constexpr int kIdleMs = 30'000;
// A connection being closed that has not taken its last bytes by then is cut.
inline constexpr int kClosingMs = 5'000;
// Connections open at once; beyond it new ones wait in the listen queue.
inline constexpr int kConnections = 512;
inline constexpr int kListenBacklog = 1024;

} // namespace WebLimits
