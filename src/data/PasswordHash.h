#pragma once

#include <QString>

// bcrypt hashes ("$2b$", cost 12, 60 characters) for the passwords the program only checks: the
// program users' PAROLA, the fallback sign-in and the module password. Only the first 72 bytes of
// the UTF-8 form of a password count.
namespace PasswordHash {

// bcrypt reads no further than this many bytes.
constexpr int kMaxBytes = 72;

// True when all of `password` counts: its UTF-8 form is at most kMaxBytes long.
bool fits(const QString &password);

// A fresh salted hash of `password`; empty when the password does not fit (it would be cut
// silently) or the system's random source fails.
QString hash(const QString &password);
// True when `password` hashes to `stored` with the salt `stored` carries. A stored value that is
// not a hash never verifies, and neither does a password that does not fit.
bool verify(const QString &password, const QString &stored);
// True when `stored` has the form of a bcrypt hash; anything else is a plain text left by an
// older database.
bool isHashed(const QString &stored);

} // namespace PasswordHash
