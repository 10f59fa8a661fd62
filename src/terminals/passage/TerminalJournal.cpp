#include "TerminalJournal.h"

#include "Clock.h"
#include "CrashPoint.h"
#include "UnitOfWork.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
const auto kColumns
    = u"KAYITNO, AILE, SLOT, KULLANICINO, GIRISCIKIS, DOGRULAMA, YIL, AY, GUN, SAAT,"
      " DAKIKA, SANIYE, OKUNMA, SERINO"_s;
constexpr int kColumnCount = 14;
// A recorded record with a serial stays this long after its terminal let it go, so that a
// second reader of the same terminal (two desks, a poller that lost its turn) that journals it
// meets the key on (AILE, SLOT, SERINO) instead of recording it twice.
constexpr int kSerialKeptSecs = 600;
// Those kept rows of a slot are swept out at most this often: each sweep rewrites the pages they
// lie on, so one a passage would cost a passage's commit several more page writes.
constexpr int kSweepEverySecs = 60;

// Inserts one record with a serial; KEPT is 0 when the key on (AILE, SLOT, SERINO) already
// holds it, also when another transaction put it there since this one began.
const auto kKeyedInsert
    = u"EXECUTE BLOCK (N INTEGER = ?, F INTEGER = ?, S INTEGER = ?, U VARCHAR(30) = ?,"
      " IO INTEGER = ?, V INTEGER = ?, Y INTEGER = ?, MO INTEGER = ?, D INTEGER = ?,"
      " H INTEGER = ?, MI INTEGER = ?, SE INTEGER = ?, T TIMESTAMP = ?, SN BIGINT = ?)"
      " RETURNS (KEPT INTEGER) AS BEGIN"
      " KEPT = 1;"
      " BEGIN"
      " INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT, KULLANICINO, GIRISCIKIS, DOGRULAMA,"
      " YIL, AY, GUN, SAAT, DAKIKA, SANIYE, OKUNMA, SERINO)"
      " VALUES (:N, :F, :S, :U, :IO, :V, :Y, :MO, :D, :H, :MI, :SE, :T, :SN);"
      " WHEN GDSCODE no_dup, GDSCODE unique_key_violation DO KEPT = 0;"
      " END"
      " SUSPEND;"
      " END"_s;

// The user number as the journal can hold it. Only whole numbers match a person, so a longer
// text or one with letters the database cannot store loses nothing by being cut or masked; a
// record the journal refused would otherwise stay on the terminal for ever.
QString storable(const QString &userNumber)
{
    // At most 30 characters, all printable ASCII: "ş12" becomes "?12".
    QString text = userNumber.left(30);
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            c = u'?';
    }
    return text;
}
} // namespace

TerminalJournal::TerminalJournal(DatabaseSource db, const Clock &clock)
    : m_db(std::move(db))
    , m_clock(clock)
{
}

// The copied QSqlDatabase is a handle to the same connection, so each unit of work runs on the
// connection passed in.
TerminalJournal::TerminalJournal(const QSqlDatabase &db, const Clock &clock)
    : TerminalJournal([db] { return db; }, clock)
{
}

// Without m_prepared, the source is asked for its database at each start, so the connection is not
// fixed when the journal is built.
std::unique_ptr<UnitOfWork> TerminalJournal::begin() const
{
    return m_prepared ? std::make_unique<UnitOfWork>(*m_prepared)
                      : std::make_unique<UnitOfWork>(m_db());
}

std::unique_ptr<UnitOfWork> TerminalJournal::beginReading() const
{
    // One SELECT each: what others committed when it ran is all it needs, and such a
    // transaction costs the disk nothing.
    return m_prepared ? std::make_unique<UnitOfWork>(*m_prepared, UnitOfWork::ReadingOnly{})
                      : std::make_unique<UnitOfWork>(m_db());
}

QList<JournalEntry> TerminalJournal::select(UnitOfWork &uow, const QString &where,
                                            const QVariantList &values, bool *ok)
{
    QList<JournalEntry> entries;
    QList<QVariantList> rows;
    const bool done
        = uow.fetch(u"SELECT %1 FROM TERMINALKAYIT WHERE %2 ORDER BY KAYITNO"_s.arg(kColumns, where),
                    values, kColumnCount, &rows);
    for (const QVariantList &q : std::as_const(rows)) {
        JournalEntry e;
        e.number = q.value(0).toLongLong();
        e.id.family = TerminalFamily(q.value(1).toInt());
        e.id.slot = q.value(2).toInt();
        e.id.userNumber = q.value(3).toString();
        e.id.inOut = q.value(4).toInt();
        e.id.verifyMode = q.value(5).toInt();
        e.id.year = q.value(6).toInt();
        e.id.month = q.value(7).toInt();
        e.id.day = q.value(8).toInt();
        e.id.hour = q.value(9).toInt();
        e.id.minute = q.value(10).toInt();
        e.id.second = q.value(11).toInt();
        e.taken = q.value(12).toDateTime();
        e.id.serial = q.value(13).toLongLong();
        entries.append(e);
    }
    if (!done)
        m_error = uow.errorText();
    if (ok)
        *ok = done;
    return entries;
}

bool TerminalJournal::stageRead(TerminalFamily family, int slot,
                                const QList<Identification> &records, qsizetype *firstNew,
                                QList<JournalEntry> *staged, QList<qsizetype> *takenAt)
{
    const std::unique_ptr<UnitOfWork> unit = begin();
    UnitOfWork &uow = *unit;
    qsizetype first = 0;
    QList<JournalEntry> added;
    QList<qsizetype> addedAt;
    if (!stageIn(uow, family, slot, records, &first, &added, &addedAt))
        return false;
    if (!uow.commit()) {
        m_error = uow.errorText();
        return false;
    }
    if (firstNew)
        *firstNew = first;
    if (staged)
        *staged = std::move(added);
    if (takenAt)
        *takenAt = std::move(addedAt);
    CrashPoint::reach("journal committed, terminal not cleared");
    return true;
}

bool TerminalJournal::stageIn(UnitOfWork &uow, TerminalFamily family, int slot,
                              const QList<Identification> &records, qsizetype *firstNew,
                              QList<JournalEntry> *staged, QList<qsizetype> *takenAt,
                              bool confirmedHere)
{
    QList<Identification> read = records;
    for (Identification &id : read) {
        id.family = family;
        id.slot = slot;
        id.userNumber = storable(id.userNumber);
    }
    bool ok = true;
    const QList<JournalEntry> earlier = confirmedHere
                                            ? QList<JournalEntry>()
                                            : select(uow,
                                                     u"AILE = ? AND SLOT = ? AND ALINMA IS NULL"_s,
                                                     {int(family), slot}, &ok);
    if (!ok)
        return false;

    bool stillOnTerminal = !earlier.isEmpty() && read.size() >= earlier.size();
    for (qsizetype i = 0; stillOnTerminal && i < earlier.size(); ++i)
        stillOnTerminal = earlier[i].id.sameRecord(read[i]);
    const qsizetype first = stillOnTerminal ? earlier.size() : 0;
    // The terminal no longer delivers them first, so it did let them go.
    if (!stillOnTerminal && !earlier.isEmpty() && !confirm(uow, family, slot))
        return false;

    QList<JournalEntry> added;
    QList<qsizetype> addedAt;
    if (!insert(uow, read, first, &added, &addedAt))
        return false;
    CrashPoint::reach("journal written, not committed");
    if (firstNew)
        *firstNew = first;
    if (staged)
        *staged = std::move(added);
    if (takenAt)
        *takenAt = std::move(addedAt);
    return true;
}

bool TerminalJournal::insert(UnitOfWork &uow, const QList<Identification> &read, qsizetype first,
                             QList<JournalEntry> *staged, QList<qsizetype> *addedAt)
{
    QList<QVariantList> last;
    if (!uow.fetch(u"SELECT MAX(KAYITNO) FROM TERMINALKAYIT"_s, {}, 1, &last) || last.isEmpty()) {
        m_error = uow.errorText();
        return false;
    }
    qint64 number = last.first().value(0).toLongLong();
    const QDateTime readAt = m_clock.now();
    for (qsizetype i = first; i < read.size(); ++i) {
        Identification id = read[i];
        bool taken = true;
        if (!insertOne(uow, id, int(number + 1), readAt, &taken))
            return false;
        if (!taken)
            continue; // journaled before, by this reader or another: recorded once all the same
        ++number;
        staged->append(JournalEntry{number, id, readAt});
        addedAt->append(i);
    }
    return true;
}

bool TerminalJournal::insertOne(UnitOfWork &uow, Identification &id, int number,
                                const QDateTime &readAt, bool *taken)
{
    const auto values = [&] {
        return QVariantList{
            number,    int(id.family),
            id.slot,   id.userNumber,
            id.inOut,  id.verifyMode,
            id.year,   id.month,
            id.day,    id.hour,
            id.minute, id.second,
            readAt,    id.serial ? QVariant(id.serial) : QVariant(QMetaType::fromType<qint64>())};
    };
    const auto fail = [&] {
        m_error = uow.errorText();
        return false;
    };
    *taken = true;
    if (id.serial == 0) {
        return uow.exec(u"INSERT INTO TERMINALKAYIT (%1) VALUES"
                        " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(kColumns),
                        values())
               || fail();
    }
    QList<QVariantList> kept;
    if (!uow.fetch(kKeyedInsert, values(), 1, &kept) || kept.isEmpty())
        return fail();
    if (kept.first().value(0).toInt() == 1)
        return true;
    // The key holds this serial. When the row this transaction sees there is another record,
    // the terminal numbers its records afresh (a reset): that row is an old one's, done with, or
    // still on its way, and this record is new all the same.
    bool ok = false;
    const QList<JournalEntry> holder = select(uow, u"AILE = ? AND SLOT = ? AND SERINO = ?"_s,
                                              {int(id.family), id.slot, id.serial}, &ok);
    if (!ok)
        return false;
    if (holder.isEmpty() || holder.first().id.sameRecord(id)) {
        *taken = false;
        return true;
    }
    if (!uow.exec(u"DELETE FROM TERMINALKAYIT WHERE KAYITNO = ? AND KAYDEDILDI = 1"
                  " AND ALINMA IS NOT NULL"_s,
                  {int(holder.first().number)}))
        return fail();
    QList<QVariantList> left;
    if (!uow.fetch(u"SELECT COUNT(*) FROM TERMINALKAYIT WHERE KAYITNO = ?"_s,
                   {int(holder.first().number)}, 1, &left)
        || left.isEmpty())
        return fail();
    if (left.first().value(0).toInt() != 0)
        id.serial = 0; // the old one still waits: this one goes in without its serial
    return insertOne(uow, id, number, readAt, taken);
}

bool TerminalJournal::confirm(UnitOfWork &uow, TerminalFamily family, int slot)
{
    // Recorded records with a serial stay a while, for the key; the others go at once.
    const QDateTime now = m_clock.now();
    const bool done
        = uow.exec(u"DELETE FROM TERMINALKAYIT WHERE AILE = ? AND SLOT = ? AND ALINMA IS NULL"
                   " AND KAYDEDILDI = 1 AND SERINO IS NULL"_s,
                   {int(family), slot})
          && uow.exec(u"UPDATE TERMINALKAYIT SET ALINMA = ? WHERE AILE = ? AND SLOT = ?"
                      " AND ALINMA IS NULL"_s,
                      {now, int(family), slot});
    const QPair<int, int> key{int(family), slot};
    const auto swept = m_swept.constFind(key);
    const bool sweep = swept == m_swept.cend() || swept->secsTo(now) >= kSweepEverySecs
                       || swept->secsTo(now) < 0;
    const bool all = done
                     && (!sweep
                         || uow.exec(u"DELETE FROM TERMINALKAYIT WHERE AILE = ? AND SLOT = ?"
                                     " AND SERINO IS NOT NULL AND KAYDEDILDI = 1 AND ALINMA < ?"_s,
                                     {int(family), slot, now.addSecs(-kSerialKeptSecs)}));
    if (!all)
        m_error = uow.errorText();
    else if (sweep)
        m_swept.insert(key, now);
    return all;
}

// Lets the caller confirm the clearing in the same transaction as other work. Nothing is committed
// here.
bool TerminalJournal::markClearedIn(UnitOfWork &uow, TerminalFamily family, int slot)
{
    return confirm(uow, family, slot);
}

bool TerminalJournal::markCleared(TerminalFamily family, int slot)
{
    const std::unique_ptr<UnitOfWork> unit = begin();
    UnitOfWork &uow = *unit;
    if (!confirm(uow, family, slot))
        return false;
    if (!uow.commit()) {
        m_error = uow.errorText();
        return false;
    }
    CrashPoint::reach("terminal cleared and confirmed");
    return true;
}

QList<JournalEntry> TerminalJournal::pending(bool *ok)
{
    const std::unique_ptr<UnitOfWork> unit = beginReading();
    return pendingIn(*unit, ok);
}

QList<JournalEntry> TerminalJournal::pendingIn(UnitOfWork &uow, bool *ok)
{
    return select(uow, u"KAYDEDILDI IS NULL"_s, {}, ok);
}

// The rows whose clearing is still open for one terminal, including those already recorded as
// passages.
QList<JournalEntry> TerminalJournal::unconfirmed(TerminalFamily family, int slot, bool *ok)
{
    const std::unique_ptr<UnitOfWork> unit = beginReading();
    UnitOfWork &uow = *unit;
    QList<JournalEntry> entries = select(uow, u"AILE = ? AND SLOT = ? AND ALINMA IS NULL"_s,
                                         {int(family), slot}, ok);
    return entries;
}

QList<int> TerminalJournal::unconfirmedSlots(TerminalFamily family, bool *ok)
{
    QList<int> found;
    // Many rows share a slot, so each slot is listed once, in the order of its oldest row. After a
    // failed query `ok` is false and the list does not tell which slots are open.
    for (const JournalEntry &e : unconfirmedOf(family, ok)) {
        if (!found.contains(e.id.slot))
            found.append(e.id.slot);
    }
    return found;
}

QList<JournalEntry> TerminalJournal::unconfirmedOf(TerminalFamily family, bool *ok)
{
    const std::unique_ptr<UnitOfWork> unit = beginReading();
    UnitOfWork &uow = *unit;
    QList<JournalEntry> entries = select(uow, u"AILE = ? AND ALINMA IS NULL"_s, {int(family)}, ok);
    return entries;
}

bool TerminalJournal::retire(UnitOfWork &uow, qint64 number, bool withSerial)
{
    // A row with a serial is never deleted here, so it is spared the statement that would.
    return (withSerial
            || uow.exec(u"DELETE FROM TERMINALKAYIT WHERE KAYITNO = ? AND ALINMA IS NOT NULL"
                        " AND SERINO IS NULL"_s,
                        {int(number)}))
           && uow.exec(u"UPDATE TERMINALKAYIT SET KAYDEDILDI = 1 WHERE KAYITNO = ?"_s,
                       {int(number)});
}
