#include "PasswordHash.h"

#include <QByteArray>
#include <QRegularExpression>

#include <crypt.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace PasswordHash {

namespace {
constexpr int kCost = 12;

// Compares every byte, so the time taken says nothing about where two hashes differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray cryptWith(const QString &password, const QByteArray &setting)
{
    // struct crypt_data is large (tens of kilobytes): keep it off the stack.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const QByteArray phrase = password.toUtf8();
    const char *out = crypt_rn(phrase.constData(), setting.constData(), data.get(),
                               int(sizeof(crypt_data)));
    // A failure gives null or a token starting with '*', which never equals a real hash.
    if (!out || out[0] == '*')
        return QByteArray();
    return QByteArray(out);
}
} // namespace

bool fits(const QString &password)
{
    return password.toUtf8().size() <= kMaxBytes;
}

QString hash(const QString &password)
{
    if (!fits(password))
        return QString();
    char salt[CRYPT_GENSALT_OUTPUT_SIZE] = {};
    if (!crypt_gensalt_rn("$2b$", kCost, nullptr, 0, salt, int(sizeof salt)))
        return QString();
    const QByteArray result = cryptWith(password, QByteArray(salt));
    if (result.size() != 60)
        return QString();
    return QString::fromLatin1(result);
}

bool verify(const QString &password, const QString &stored)
{
    if (!isHashed(stored))
        return false;
    // Still hashed, so a refusal costs what any other does.
    const bool whole = fits(password);
    const QByteArray expected = stored.toLatin1();
    const QByteArray actual = cryptWith(password, expected);
    return !actual.isEmpty() && sameBytes(actual, expected) && whole;
}

bool isHashed(const QString &stored)
{
    static const QRegularExpression form(u"^\\$2[aby]\\$\\d\\d\\$[./A-Za-z0-9]{53}$"_s);
    return stored.size() == 60 && form.match(stored).hasMatch();
}

} // namespace PasswordHash
