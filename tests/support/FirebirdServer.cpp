#include "FirebirdServer.h"

#include "AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {
const auto kServerProgram = u"/usr/sbin/firebird"_s;
const auto kSecuritySchema = u"/usr/share/firebird/3.0/security.sql"_s;

// Firebird's own folder, which holds its messages and character sets: /usr/lib/<arch>/firebird/3.0.
QString firebirdRoot()
{
    const QFileInfoList arches
        = QDir(u"/usr/lib"_s).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &arch : arches) {
        const QString root = arch.filePath() + u"/firebird/3.0"_s;
        if (QFileInfo::exists(root + u"/firebird.msg"_s))
            return root;
    }
    return QString();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(content) == content.size();
}

// The character sets (WIN1254 and its Turkish collation among them) are found only in a real
// folder under the root: a link to the installed one leaves them "not installed".
bool copyCharacterSets(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        const QString target = to + u'/' + file.fileName();
        if (!QFileInfo::exists(target) && !QFile::copy(file.absoluteFilePath(), target))
            return false;
    }
    return !files.isEmpty();
}

// A folder Firebird takes as its root: configuration naming `securityDatabase`, messages and
// character sets of the installed Firebird, and lock, temporary and log folders.
bool makeRootFolder(const QString &folder, const QString &securityDatabase, int port)
{
    const QString root = firebirdRoot();
    QDir dir(folder);
    QByteArray conf = "RemoteBindAddress = 127.0.0.1\nUdfAccess = None\nSecurityDatabase = "
                      + QFile::encodeName(securityDatabase) + '\n';
    if (port > 0)
        conf += "RemoteServicePort = " + QByteArray::number(port) + '\n';
    return !root.isEmpty() && dir.mkpath(u"lock"_s) && dir.mkpath(u"tmp"_s) && dir.mkpath(u"log"_s)
           && writeFile(dir.filePath(u"firebird.conf"_s), conf)
           && writeFile(dir.filePath(u"databases.conf"_s), {})
           && writeFile(dir.filePath(u"plugins.conf"_s), {})
           && copyCharacterSets(root + u"/intl"_s, dir.filePath(u"intl"_s));
}

QProcessEnvironment environmentFor(const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"FIREBIRD"_s, folder);
    env.insert(u"FIREBIRD_MSG"_s, firebirdRoot());
    env.insert(u"FIREBIRD_LOCK"_s, folder + u"/lock"_s);
    env.insert(u"FIREBIRD_TMP"_s, folder + u"/tmp"_s);
    env.remove(u"ISC_USER"_s);
    env.remove(u"ISC_PASSWORD"_s);
    return env;
}

bool runIsql(const QString &folder, const QStringList &arguments, const QByteArray &input,
             QString *error)
{
    QProcess isql;
    isql.setProcessEnvironment(environmentFor(folder));
    isql.start(u"isql-fb"_s, QStringList{u"-q"_s, u"-bail"_s} + arguments);
    isql.write(input);
    isql.closeWriteChannel();
    if (isql.waitForFinished(120000) && isql.exitStatus() == QProcess::NormalExit
        && isql.exitCode() == 0)
        return true;
    *error = u"isql-fb %1: %2 %3"_s.arg(arguments.join(u' '),
                                        QString::fromLocal8Bit(isql.readAllStandardOutput()),
                                        QString::fromLocal8Bit(isql.readAllStandardError()));
    return false;
}

// A security database whose SYSDBA has kPassword, made once per test program (through the
// embedded engine, in a root folder of its own) and copied for every server.
QString securityTemplate(QString *error)
{
    static QTemporaryDir dir;
    static QString path;
    static QString failure;
    if (path.isEmpty() && failure.isEmpty()) {
        const QString candidate = dir.filePath(u"security3.fdb"_s);
        const QByteArray quoted = QFile::encodeName(candidate);
        const QByteArray setPassword = "CREATE OR ALTER USER SYSDBA PASSWORD '"
                                       + QByteArray(FirebirdServer::kPassword)
                                       + "' USING PLUGIN Srp;\nCOMMIT;\n";
        if (!makeRootFolder(dir.path(), candidate, 0))
            failure = u"Sunucu klasörü hazırlanamadı: %1"_s.arg(dir.path());
        else if (runIsql(dir.path(), {}, "CREATE DATABASE '" + quoted + "';\n", &failure)
                 && runIsql(dir.path(),
                            {u"-user"_s, u"SYSDBA"_s, u"-i"_s, kSecuritySchema, candidate}, {},
                            &failure)
                 && runIsql(dir.path(), {u"-user"_s, u"SYSDBA"_s, candidate}, setPassword, &failure))
            path = candidate;
    }
    *error = failure;
    return path;
}

int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
} // namespace

bool FirebirdServer::isInstalled()
{
    return QFileInfo(kServerProgram).isExecutable() && QFileInfo::exists(kSecuritySchema);
}

QString FirebirdServer::notInstalledText()
{
    return u"Firebird sunucusu kurulu değil (%1, firebird3.0-server paketi): scripts/setup "
           u"kurar."_s.arg(kServerProgram);
}

FirebirdServer::FirebirdServer()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies (a crash, CTest's timeout) takes its server with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    if (!isInstalled()) {
        m_error = notInstalledText();
        return;
    }
    if (!prepareFolder())
        return;
    // A port found free may be taken by another test before the server binds it: try again.
    for (int attempt = 0; attempt < 5 && !m_listening; ++attempt) {
        m_port = freeLoopbackPort();
        if (!makeRootFolder(folder(), folder() + u"/security3.fdb"_s, m_port)) {
            m_error = u"Sunucu klasörü hazırlanamadı: %1"_s.arg(folder());
            return;
        }
        start();
    }
}

FirebirdServer::~FirebirdServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    resume();
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(20000);
    }
}

bool FirebirdServer::prepareFolder()
{
    QString error;
    const QString source = securityTemplate(&error);
    if (source.isEmpty()) {
        m_error = u"Sunucunun güvenlik veritabanı oluşturulamadı: %1"_s.arg(error);
        return false;
    }
    const QString target = folder() + u"/security3.fdb"_s;
    if (!QFile::copy(source, target)) {
        m_error = u"Güvenlik veritabanı kopyalanamadı: %1"_s.arg(target);
        return false;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString FirebirdServer::address() const
{
    return u"127.0.0.1/%1"_s.arg(m_port);
}

void FirebirdServer::pointAt(AppSettings &settings, const QString &path) const
{
    settings.setValue(u"ServerDatabasePath"_s, path);
    settings.setValue(u"ServerUser"_s, QString::fromLatin1(kUser));
    settings.setValue(u"ServerPassword"_s, QString::fromLatin1(kPassword));
    settings.sync();
}

void FirebirdServer::kill()
{
    m_process.kill();
    m_process.waitForFinished(20000);
    m_listening = false;
}

void FirebirdServer::pause()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void FirebirdServer::resume()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

bool FirebirdServer::start()
{
    if (m_process.state() != QProcess::NotRunning)
        return m_listening;
    m_listening = false;
    if (m_privateLog) {
        if (launch(true))
            return true;
        if (!m_error.contains(u"unshare:"_s) && !m_error.contains(u"mount:"_s))
            return false;
    }
    // No private mount namespace here (unshare refused): the server then writes its log where
    // it was built to, which only a user of the firebird group can.
    m_privateLog = false;
    return launch(false);
}

bool FirebirdServer::launch(bool privateLog)
{
    m_process.setProcessEnvironment(environmentFor(folder()));
    if (privateLog) {
        // exec keeps the process id, so kill() and terminate() reach the server itself.
        m_process.start(u"unshare"_s, {u"--mount"_s, u"--map-root-user"_s, u"sh"_s, u"-c"_s,
                                       u"mount --bind \"$1\" /var/log/firebird && exec \"$2\""_s,
                                       u"sh"_s, folder() + u"/log"_s, kServerProgram});
    } else {
        m_process.start(kServerProgram, {});
    }
    if (!m_process.waitForStarted(20000)) {
        m_error = u"Firebird sunucusu başlatılamadı: %1"_s.arg(m_process.errorString());
        return false;
    }
    return waitUntilListening();
}

bool FirebirdServer::waitUntilListening()
{
    // The server listens at once; the bound only keeps a broken start from hanging the test.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (m_process.state() != QProcess::Running)
            break;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(100)) {
            m_listening = true;
            return true;
        }
        m_process.waitForFinished(100);
    }
    if (m_process.state() == QProcess::Running) {
        m_process.kill();
        m_process.waitForFinished(20000);
    }
    m_error = u"Firebird sunucusu %1 portunda dinlemiyor: %2"_s.arg(m_port).arg(
        QString::fromLocal8Bit(m_process.readAll()));
    return false;
}
