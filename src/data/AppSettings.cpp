#include "AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// bcrypt hashes of the designed fallback password and module password; the plain values are
// never kept.
const auto kFallbackPasswordHash = u"$2b$12$V.abXkhCG5pohWVYKp9nl.stNQNwzwV9F71CgTmDtvYxo7xYa5HJK"_s;
const auto kModulePasswordHash = u"$2b$12$X1nlDOlQ4ztcjas1mx96suKlxZD4Mz..h6x449NPuxnthwVPqXffi"_s;
} // namespace

namespace {
// A FIFO would block the start on its first read and a device would read as endless or empty
// text, so only a regular file (or a folder, which QSettings itself refuses) is handed on.
bool isSpecialFile(const QString &fileName)
{
    // A missing path gives false, so a settings file that does not exist yet is still handed to
    // QSettings.
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile() && !info.isDir();
}
} // namespace

AppSettings::AppSettings(const QString &fileName)
    : m_fileName(fileName.isEmpty() ? defaultFileName() : fileName)
{
    if (!isSpecialFile(m_fileName))
        m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
}

QString AppSettings::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/velindo.ini"_s;
}

QString AppSettings::fileName() const
{
    return m_settings ? m_settings->fileName() : m_fileName;
}

bool AppSettings::isReadable() const
{
    if (!m_settings)
        return false;
    // A missing file counts as readable, since the defaults then apply. Read permission is asked
    // of the file itself, ahead of QSettings' own status.
    const QFileInfo info(fileName());
    if (info.exists() && !info.isReadable())
        return false;
    return m_settings->status() == QSettings::NoError;
}

QString AppSettings::errorText() const
{
    // The tests follow the order of isReadable(), so the text is empty exactly when that returns
    // true.
    if (!m_settings)
        return u"Ayar dosyası sıradan bir dosya değil (boru ya da aygıt olabilir), okunmadı: %1"_s
            .arg(fileName());
    const QFileInfo info(fileName());
    if (info.exists() && !info.isReadable())
        return u"Ayar dosyası okunamıyor: %1"_s.arg(fileName());
    if (m_settings->status() == QSettings::FormatError)
        return u"Ayar dosyası bozuk: %1"_s.arg(fileName());
    if (m_settings->status() == QSettings::AccessError)
        return u"Ayar dosyasına erişilemiyor: %1"_s.arg(fileName());
    return QString();
}

QString AppSettings::dataFolder() const
{
#ifdef Q_OS_WIN
    const QString fallback = u"C:/Lavisto"_s;
#else
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#endif
    // cleanPath() drops a trailing slash, so a DataFolder of "/srv/d/" gives "/srv/d" and the
    // paths built on it hold no double slash.
    return QDir::cleanPath(value(u"DataFolder"_s, fallback).toString());
}

QString AppSettings::databasePath() const
{
    // With only DataFolder set to "/srv/d" this gives "/srv/d/DERNAMO.GDB", and
    // serverDatabasePath() follows it; an own key breaks the chain at its level.
    return value(u"DatabasePath"_s, dataFolder() + u"/DERNAMO.GDB"_s).toString();
}

QString AppSettings::backupLinePath() const
{
    return dataFolder() + u"/Yedek/yedek.txt"_s;
}

QString AppSettings::serverDatabasePath() const
{
    return value(u"ServerDatabasePath"_s, databasePath()).toString();
}

QString AppSettings::serverUser() const
{
    return value(u"ServerUser"_s, u"SYSDBA"_s).toString();
}

QString AppSettings::serverPassword() const
{
    return value(u"ServerPassword"_s, u"rivepolta"_s).toString();
}

QString AppSettings::fallbackLogin() const
{
    return value(u"FallbackLogin"_s, u"KIRAZLI"_s).toString();
}

QString AppSettings::fallbackPasswordHash() const
{
    return value(u"FallbackPasswordHash"_s, kFallbackPasswordHash).toString();
}

QString AppSettings::modulePasswordHash() const
{
    return value(u"ModulePasswordHash"_s, kModulePasswordHash).toString();
}

QString AppSettings::defaultModulePasswordHash()
{
    return kModulePasswordHash;
}

namespace {
bool isOn(const QVariant &value)
{
    const QString text = value.toString().trimmed().toLower();
    return text == u"1"_s || text == u"true"_s || text == u"evet"_s;
}
} // namespace

bool AppSettings::fallbackLoginAlways() const
{
    return isOn(value(u"FallbackLoginAlways"_s));
}

QString AppSettings::smsGatewayUrl() const
{
    return value(u"SmsGatewayUrl"_s).toString();
}

bool AppSettings::runningSums() const
{
    return isOn(value(u"RunningSums"_s));
}

bool AppSettings::logPassages() const
{
    return isOn(value(u"LogPassages"_s));
}

int AppSettings::terminalConnectTimeoutMs() const
{
    // The default stands in for a missing key only: text that is not a number comes back from
    // toInt() as 0. The other timeouts work alike.
    return value(u"TerminalConnectTimeoutMs"_s, 1000).toInt();
}

int AppSettings::terminalRequestTimeoutMs() const
{
    return value(u"TerminalRequestTimeoutMs"_s, 2000).toInt();
}

int AppSettings::hostConnectTimeoutMs() const
{
    return value(u"HostConnectTimeoutMs"_s, 1000).toInt();
}

int AppSettings::hostStatementTimeoutMs() const
{
    bool ok = false;
    const int ms = value(u"HostStatementTimeoutMs"_s, 10000).toInt(&ok);
    return ok && ms > 0 ? ms : 10000;
}

QString AppSettings::serialDevice(int comNumber) const
{
#ifdef Q_OS_WIN
    const QString fallback = u"COM%1"_s.arg(comNumber);
#else
    // COM ports count from 1 and ttyS devices from 0, so COM3 becomes /dev/ttyS2.
    const QString fallback = u"/dev/ttyS%1"_s.arg(comNumber - 1);
#endif
    // The slash makes a group in the INI file: COM3 is looked up as the key COM3 under
    // [SerialDevice].
    return value(u"SerialDevice/COM%1"_s.arg(comNumber), fallback).toString();
}

QVariant AppSettings::value(const QString &key, const QVariant &defaultValue) const
{
    return m_settings ? m_settings->value(key, defaultValue) : defaultValue;
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    if (m_settings)
        m_settings->setValue(key, value);
}

bool AppSettings::sync()
{
    if (!m_settings)
        return false;
    m_settings->sync();
    // Set after the write, because the write may be what creates the file.
    QFile::setPermissions(fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return m_settings->status() == QSettings::NoError;
}
