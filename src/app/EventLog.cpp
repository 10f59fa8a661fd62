/*
 * Masks the known secrets in a text, formats it as a journal line and sends it to standard error
 * or to the rotating file. forWindow chooses the target and gathers the secrets once; the
 * constructor puts them in order, and write relies on that order for every line.
 */
#include "EventLog.h"

#include "AppSettings.h"
#include "JournalLine.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const auto kHidden = u"***"_s;
constexpr auto kBuiltInModulePassword = "35723572";

// Returns the first column of every row. A query that fails gives an empty list, so the log can
// still be made without those values.
QStringList columnValues(const QSqlDatabase &db, const QString &sql)
{
    QStringList values;
    QSqlQuery query(db);
    if (query.exec(sql)) {
        while (query.next())
            values.append(query.value(0).toString());
    }
    return values;
}
} // namespace

EventLog::EventLog(Target target, const QString &filePath, QStringList secrets,
                   RotatingLogFile::Bounds bounds)
    : m_target(target)
    , m_file(filePath, bounds)
    , m_secrets(std::move(secrets))
{
    // Replacing an empty text would put "***" around every character, and a secret of one blank
    // would replace every space in a line.
    m_secrets.removeIf([](const QString &secret) { return secret.trimmed().isEmpty(); });
    m_secrets.removeDuplicates();
    // The longest first, so that a secret holding another is hidden whole.
    std::sort(m_secrets.begin(), m_secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

EventLog::~EventLog() = default;

bool EventLog::stderrIsJournal()
{
    // "device:inode" of the stream systemd connected; a program started from that service's
    // shell with its standard error elsewhere inherits the variable, hence the comparison.
    const QString stream = qEnvironmentVariable("JOURNAL_STREAM");
    // Splits "8:1234" into device 8 and inode 1234. An unset variable has no colon and gives -1,
    // which ends the check here.
    const qsizetype colon = stream.indexOf(u':');
    if (colon <= 0)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = stream.left(colon).toULongLong(&deviceOk);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&inodeOk);
    struct stat st = {};
    // A number that cannot be parsed comes back as 0, so both flags are tested before the values
    // are compared.
    return deviceOk && inodeOk && ::fstat(fileno(stderr), &st) == 0
           && qulonglong(st.st_dev) == device && qulonglong(st.st_ino) == inode;
}

QStringList EventLog::knownSecrets(const AppSettings &settings, const QSqlDatabase &db)
{
    QStringList secrets{settings.serverPassword()};
    const QUrl gateway = QUrl::fromUserInput(settings.smsGatewayUrl());
    // The password can appear in a line decoded or as it stands in the address, "p@ss" or
    // "p%40ss", so both forms are listed.
    if (!gateway.password().isEmpty())
        secrets << gateway.password() << gateway.password(QUrl::FullyEncoded);
    if (settings.modulePasswordHash() == AppSettings::defaultModulePasswordHash())
        secrets << QString::fromLatin1(kBuiltInModulePassword);
    secrets << columnValues(db, u"SELECT SIFRE FROM SMSCONNECT"_s)
            << columnValues(db, u"SELECT FAX FROM KOOPERATIF"_s);
    return secrets;
}

std::unique_ptr<EventLog> EventLog::forWindow(const AppSettings &settings, const QSqlDatabase &db)
{
    return std::make_unique<EventLog>(stderrIsJournal() ? Target::Journal : Target::File,
                                      QDir(settings.dataFolder()).filePath(fileName()),
                                      knownSecrets(settings, db));
}

QString EventLog::withoutSecrets(QString text) const
{
    // Relies on the longest-first order: with "abcd" and "abc", the text "abcd" becomes "***",
    // where the reverse order would leave "***d".
    for (const QString &secret : m_secrets)
        text.replace(secret, kHidden);
    return text;
}

void EventLog::write(int priority, const QString &text)
{
    // Masking comes before the branch, so both targets receive the same masked line.
    const QString line = JournalLine::format(priority, withoutSecrets(text));
    if (m_target == Target::Journal) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    // The file needs its own time in front; the journal stamps each line itself.
    m_file.append(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss "_s) + line);
}
