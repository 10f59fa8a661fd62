#include "FirebirdEnvironment.h"

#include "FirebirdClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

#ifndef VELINDO_FIREBIRD_ROOT
#define VELINDO_FIREBIRD_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace FirebirdEnvironment {

namespace {

const auto kLockFolderName = u".firebird-lock"_s;
const auto kCompleteMark = u".velindo-complete"_s;

QMutex mutex;
Setup chosen;

QString machineRoot()
{
    return QString::fromUtf8(VELINDO_FIREBIRD_ROOT);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Where this user keeps the roots: the cache folder, or a folder of the user's own in the
// temporary folder when there is no usable home (a system user).
QString rootsFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache + u"/velindo"_s))
        return cache + u"/velindo"_s;
    const QString own = QDir::tempPath() + u"/velindo-%1"_s.arg(::getuid());
    QDir().mkpath(own);
    // Another user could have made it first to hand this one a root of theirs.
    struct stat st = {};
    if (::lstat(QFile::encodeName(own).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::getuid())
        return {};
    ::chmod(QFile::encodeName(own).constData(), 0700);
    return own;
}

// What a root is made from; a change (a Firebird update, an edited firebird.conf) gives the root
// another name, so a process still running on the old one keeps it as it was.
QByteArray rootRecipe(const QDir &machine, const QByteArray &config)
{
    QByteArray recipe = classicConfig(config);
    const QFileInfoList entries = machine.entryInfoList(QDir::AllEntries | QDir::System
                                                            | QDir::Hidden | QDir::NoDotAndDotDot,
                                                        QDir::Name);
    for (const QFileInfo &entry : entries)
        recipe += '\n' + QFile::encodeName(entry.fileName());
    QDirIterator intl(machine.filePath(u"intl"_s), QDir::Files);
    while (intl.hasNext()) {
        const QFileInfo file(intl.next());
        recipe += '\n' + QFile::encodeName(file.fileName()) + ' ' + QByteArray::number(file.size())
                  + ' ' + QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    }
    return recipe;
}

bool isComplete(const QString &root)
{
    return QFileInfo::exists(root + u'/' + kCompleteMark)
           && QFileInfo::exists(root + u"/firebird.conf"_s);
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden
                                                           | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        // Links are copied as what they point at.
        const bool ok = entry.isDir() ? copyFolder(entry.absoluteFilePath(), target)
                                      : QFile::copy(entry.absoluteFilePath(), target);
        if (!ok)
            return false;
    }
    return true;
}

// Fills `folder` with a root: everything linked from the machine's root but firebird.conf,
// which is written, and intl, which is copied (a linked intl leaves WIN1254 "not installed").
bool fillRoot(const QDir &machine, const QByteArray &config, const QString &folder, QString *error)
{
    const QFileInfoList entries = machine.entryInfoList(QDir::AllEntries | QDir::System
                                                        | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QString target = folder + u'/' + name;
        if (name == u"firebird.conf"_s)
            continue;
        const bool ok = name == u"intl"_s ? copyFolder(entry.absoluteFilePath(), target)
                                          : QFile::link(entry.absoluteFilePath(), target);
        if (!ok) {
            *error = name;
            return false;
        }
    }
    QFile conf(folder + u"/firebird.conf"_s);
    QFile mark(folder + u'/' + kCompleteMark);
    // The mark comes last: a root without it was cut short and is never used.
    if (!conf.open(QIODevice::WriteOnly) || conf.write(classicConfig(config)) < 0 || !conf.flush()
        || !mark.open(QIODevice::WriteOnly)) {
        *error = conf.errorString() + u' ' + mark.errorString();
        return false;
    }
    return true;
}

// The root of this user for the machine's Firebird as it is now, made when missing. Made in a
// temporary folder and renamed into place, so two processes starting at once never see half of
// one; a root found without its mark (cut short by hand) is put aside and made again.
QString ensureRoot(QString *error)
{
    const QDir machine(machineRoot());
    QFile machineConfig(machine.filePath(u"firebird.conf"_s));
    if (!machineConfig.open(QIODevice::ReadOnly)) {
        *error = u"Firebird kurulumu bulunamadı: %1\n%2"_s.arg(machine.path(),
                                                               machineConfig.errorString());
        return {};
    }
    // Some 35 KB as shipped; anything past a megabyte is not a configuration file.
    const QByteArray config = machineConfig.read(1 << 20);
    const QString base = rootsFolder();
    if (base.isEmpty()) {
        *error = u"Firebird ayar klasörü için yer bulunamadı (önbellek klasörü yazılamıyor)."_s;
        return {};
    }
    const QByteArray hash
        = QCryptographicHash::hash(rootRecipe(machine, config), QCryptographicHash::Sha1).toHex();
    const QString root = base + u"/firebird-"_s + QString::fromLatin1(hash.left(16));
    if (isComplete(root))
        return root;

    QTemporaryDir building(base + u"/.firebird-XXXXXX"_s);
    QString failed;
    if (!building.isValid() || !fillRoot(machine, config, building.path(), &failed)) {
        *error = u"Firebird ayar klasörü hazırlanamadı: %1\n%2"_s.arg(root, failed);
        return {};
    }
    ::chmod(QFile::encodeName(building.path()).constData(), 0755);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (QDir().rename(building.path(), root)) {
            building.setAutoRemove(false);
            return root;
        }
        if (isComplete(root)) // another process made it meanwhile
            return root;
        // A root without its mark: moved aside first, since a rename never replaces a folder
        // that holds something.
        QTemporaryDir aside(base + u"/.stale-XXXXXX"_s);
        if (aside.isValid())
            QDir().rename(root, aside.path() + u"/root"_s);
    }
    *error = u"Firebird ayar klasörü yerine taşınamadı: %1"_s.arg(root);
    return {};
}

// The lock folder, made group-writable and setgid with the group of the folder that holds the
// database, so that every user who may write the database may share it.
bool ensureLockFolder(const QString &lock, QString *error)
{
    const QByteArray path = QFile::encodeName(lock);
    if (::mkdir(path.constData(), 02770) == 0) {
        struct stat parent = {};
        if (::stat(QFile::encodeName(QFileInfo(lock).path()).constData(), &parent) == 0) {
            // Not the group's member: the folder keeps this user's group.
            [[maybe_unused]] const int changed = ::chown(path.constData(), uid_t(-1), parent.st_gid);
        }
        ::chmod(path.constData(), 02770); // the umask took some of it
    } else if (errno != EEXIST) {
        const QString reason = systemError();
        *error = u"Veritabanı klasörüne yazılamıyor: %1\n\nVeritabanının kilit klasörü orada "
                 "oluşturulamadı: %2\n%3"_s.arg(QDir::toNativeSeparators(QFileInfo(lock).path()),
                                                QDir::toNativeSeparators(lock), reason);
        return false;
    }
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = u"Veritabanının kilit klasörü bir klasör değil: %1"_s.arg(
            QDir::toNativeSeparators(lock));
        return false;
    }
    if (::access(path.constData(), R_OK | W_OK | X_OK) != 0) {
        const QString reason = systemError();
        *error = u"Veritabanının kilit klasörüne yazılamıyor: %1\n%2\n\nBu veritabanını kullanan "
                 "her kullanıcı, klasörün grubunda olmalı."_s.arg(QDir::toNativeSeparators(lock),
                                                                  reason);
        return false;
    }
    return true;
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

} // namespace

QString lockFolderFor(const QString &databasePath)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString canonical = QDir(folder).canonicalPath();
    return (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical) + u'/' + kLockFolderName;
}

QByteArray classicConfig(const QByteArray &machineConfig)
{
    // Firebird takes the first line of a key: the machine's lines of the keys set below are
    // left as comments.
    static const QRegularExpression ours(u"^\\s*(ServerMode|DeadlockTimeout)\\s*="_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QByteArray out;
    const QList<QByteArray> lines = machineConfig.split('\n');
    for (const QByteArray &line : lines) {
        if (ours.match(QString::fromUtf8(line)).hasMatch())
            out += "# " + line + " (velindo: set below)\n";
        else
            out += line + '\n';
    }
    out += "\n# Several processes of the program share a database file.\nServerMode = Classic\n"
           "# The locks of a process that died (killed, a power cut) are freed when another one\n"
           "# has waited this long for them: with the default 10 s a passage service waiting for\n"
           "# the lease of a killed one took over only after lease time plus these seconds.\n"
           "DeadlockTimeout = 1\n";
    return out;
}

bool prepare(const QString &databasePath, QString *error)
{
    QMutexLocker lock(&mutex);
    if (!chosen.root.isEmpty())
        return true;
    QString reason;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (FirebirdClient::isInitialised())
        return fail(u"Firebird istemcisi, programın Firebird ayarlarından önce başlatıldı; "
                    "veritabanı başka programlarla güvenle paylaşılamaz."_s);
    const QString root = ensureRoot(&reason);
    if (root.isEmpty())
        return fail(reason);
    const QString lockFolder = lockFolderFor(databasePath);
    if (!ensureLockFolder(lockFolder, &reason))
        return fail(reason);
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder));
    chosen = {root, lockFolder};
    FirebirdClient::initialise();
    return true;
}

Setup current()
{
    QMutexLocker lock(&mutex);
    return chosen;
}

QString exportLines(const Setup &setup)
{
    return u"export FIREBIRD=%1\nexport FIREBIRD_LOCK=%2\n"_s.arg(shellQuoted(setup.root),
                                                                  shellQuoted(setup.lockFolder));
}

} // namespace FirebirdEnvironment
