/*
 * Keeps a text file of refused terminal records and appends only those it does not already hold.
 * Callers turn an identification or a list of refused records into entries and hand them to put(),
 * which loads the known keys on first use, filters the entries, appends the new ones and composes
 * the message. The key set in memory mirrors the file: it is filled from it once and grows only
 * after a successful write, so a failed write can be repeated with the same entries.
 */
#include "SetAsideFile.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
// Shortens only the message; the file receives the whole record.
constexpr int kMessageRecordChars = 200;

// "Terminal 1 (ZKTeco)": the family by the cycle that read it.
QString terminalName(TerminalFamily family, int slot)
{
    const QString kind = family == TerminalFamily::SmackBio     ? u"SmackBio"_s
                         : family == TerminalFamily::CardReader ? u"Kart Okuyucu"_s
                                                                : u"ZKTeco"_s;
    return u"Terminal %1 (%2)"_s.arg(slot).arg(kind);
}

// One line each: a record's text never holds a tab or a line end of its own, but a reason or
// a text built from a user number might.
QString oneLine(QString text)
{
    // Each separator becomes one space, so the text keeps its length and a written line splits
    // back into the same fields.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}
} // namespace

SetAsideFile::SetAsideFile(QString path, const Clock &clock)
    : m_path(std::move(path))
    , m_clock(clock)
{
}

SetAsideFile::Entry SetAsideFile::entryOf(const Identification &id, const QString &reason)
{
    // QJsonObject keeps its keys sorted, so equal identifications give the same compact text. The
    // duplicate check compares that text.
    const QJsonObject fields{{u"user"_s, id.userNumber},   {u"inout"_s, id.inOut},
                             {u"verify"_s, id.verifyMode}, {u"year"_s, id.year},
                             {u"month"_s, id.month},       {u"day"_s, id.day},
                             {u"hour"_s, id.hour},         {u"minute"_s, id.minute},
                             {u"second"_s, id.second}};
    return {id.family, id.slot,
            QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)), reason};
}

QList<SetAsideFile::Entry> SetAsideFile::entriesOf(TerminalFamily family, int slot,
                                                   const QList<RefusedRecord> &refused)
{
    QList<Entry> entries;
    for (const RefusedRecord &r : refused)
        entries.append({family, slot, r.text, r.reason});
    return entries;
}

// The reason is left out of the key: a record refused again for another reason still counts as
// written. The record goes through oneLine() here as it does when written, or a reloaded key would
// not match.
QString SetAsideFile::keyOf(const Entry &entry)
{
    return terminalName(entry.family, entry.slot) + u'\t' + oneLine(entry.record);
}

bool SetAsideFile::load()
{
    // The file is read once per object. A file that exists but cannot be opened leaves m_loaded
    // false, so the next put() tries again; a file that does not exist counts as loaded and empty.
    if (m_loaded)
        return true;
    QFile file(m_path);
    if (file.exists() && !file.open(QIODevice::ReadOnly))
        return false;
    // "time, terminal, reason, record", tab-separated; the record is the rest of the line.
    while (file.isOpen() && !file.atEnd()) {
        // readLine() keeps the line end, which is cut off here so that it does not become part of
        // the key.
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        const QStringList parts = line.split(u'\t');
        // For "time, Terminal 1 (ZKTeco), reason, record" the key is fields 1 and 3 joined by a
        // tab, the same form keyOf() builds. Lines with fewer than four fields give no key.
        if (parts.size() >= 4)
            m_written.insert(parts[1] + u'\t' + parts.mid(3).join(u'\t'));
    }
    m_loaded = true;
    return true;
}

bool SetAsideFile::put(const QList<Entry> &entries, QString *message)
{
    message->clear();
    if (entries.isEmpty())
        return true;
    QList<Entry> fresh;
    // Catches a record that appears twice within this call, which m_written cannot know yet.
    QSet<QString> freshKeys;
    // When loading fails, `fresh` stays empty and the code goes on to the write, where m_loaded is
    // false and the failure message is given.
    if (load()) {
        for (const Entry &e : entries) {
            const QString key = keyOf(e);
            if (!m_written.contains(key) && !freshKeys.contains(key)) {
                fresh.append(e);
                freshKeys.insert(key);
            }
        }
        if (fresh.isEmpty())
            return true;
    }
    QByteArray text;
    const QString at = m_clock.now().toString(u"dd.MM.yyyy hh:mm:ss"_s);
    for (const Entry &e : std::as_const(fresh)) {
        text += QStringList{at, terminalName(e.family, e.slot), oneLine(e.reason), oneLine(e.record)}
                    .join(u'\t')
                    .toUtf8()
                + '\n';
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    // The order matters: the checks stop at the first failure, so no text is written before the
    // known lines are loaded and the file is limited to its owner.
    const bool written = m_loaded && file.open(QIODevice::WriteOnly | QIODevice::Append)
                         && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.write(text) == text.size() && file.flush();
    if (!written) {
        *message = u"Geçiş olarak saklanamayan terminal kayıtları %1 dosyasına yazılamadı."_s.arg(
            m_path);
        return false;
    }
    // Done only after the flush succeeded. Adding the keys earlier would make a retry after a
    // failed write skip these records.
    m_written.unite(freshKeys);
    const Entry &first = fresh.first();
    QString record = oneLine(first.record);
    // A record of 250 characters is shown as its first 200 and an ellipsis.
    if (record.size() > kMessageRecordChars)
        record = record.left(kMessageRecordChars) + u"…"_s;
    *message = (fresh.size() == 1
                    ? u"%1 kaydı geçiş olarak saklanamıyor (%2); kayıt ayrıldı ve %3 dosyasına"
                      " yazıldı, diğer kayıtlar işleniyor: %4"_s.arg(terminalName(first.family,
                                                                                  first.slot),
                                                                     oneLine(first.reason), m_path,
                                                                     record)
                    : u"%1 kayıt geçiş olarak saklanamıyor; kayıtlar ayrıldı ve %2 dosyasına"
                      " yazıldı, diğer kayıtlar işleniyor. İlki, %3: %4 (%5)"_s
                          .arg(QString::number(fresh.size()), m_path,
                               terminalName(first.family, first.slot), record,
                               oneLine(first.reason)));
    return true;
}
