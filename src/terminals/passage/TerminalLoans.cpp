/*
 * Turns the request table into work for the lease's holder and writes the outcome back. read()
 * compares each row's counter with the one remembered in m_watched, sorts the live rows and
 * deletes the stale ones. confirm() and finishDownload() then fill ONAY, so the next read() no
 * longer lists those requests as work. A confirmed release still counts as lent for as long as its
 * row is there and renewed.
 */
#include "TerminalLoans.h"

#include "TerminalRules.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

TerminalLoans::TerminalLoans(std::function<QSqlDatabase()> db, PassageLease::MonotonicMs monotonicMs)
    : m_db(std::move(db))
    , m_monotonicMs(monotonicMs ? std::move(monotonicMs)
                                : PassageLease::MonotonicMs(&PassageLease::steadyMs))
{
}

QString TerminalLoans::addressOf(const RegistryRow &row)
{
    // Rebuilt from the port number, so port 3 gives "COM3".
    if (TerminalRules::isSerialAddress(row.ipAdres))
        return serialAddress(TerminalRules::serialPort(row.ipAdres));
    return row.ipAdres.trimmed();
}

QString TerminalLoans::serialAddress(int comPort)
{
    return u"COM%1"_s.arg(comPort);
}

TerminalLoans::Board TerminalLoans::read()
{
    Board board;
    const qint64 now = m_monotonicMs();
    QSqlQuery q(m_db());
    q.setForwardOnly(true);
    if (!q.exec(u"SELECT SAHIP, ADRES, TUR, SAYAC, ONAY FROM TERMINALISTEGI"_s)) {
        board.error = q.lastError().text();
        return board;
    }
    struct Seen
    {
        Key key;
        qint64 counter;
    };
    QList<Seen> stale;
    QHash<QString, Watch> watched;
    while (q.next()) {
        const Key key{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
        const QString kind = q.value(2).toString().trimmed();
        const qint64 counter = q.value(3).toLongLong();
        const bool confirmed = !q.value(4).toString().trimmed().isEmpty();
        const QString id = key.desk + u'\n' + key.address;
        Watch watch = m_watched.value(id, Watch{counter, now});
        // Any change restarts the time, not just a rise: a request withdrawn and asked again
        // starts over at 0.
        if (watch.counter != counter)
            watch = Watch{counter, now};
        watched.insert(id, watch);
        if (now - watch.since >= kStaleMs) {
            stale.append({key, counter});
            continue;
        }
        if (kind == QLatin1String(kRelease)) {
            board.lent.insert(key.address);
            if (!confirmed)
                board.toConfirm.append(key);
        } else if (kind == QLatin1String(kDownload) && !confirmed) {
            board.downloads.append(key);
        }
    }
    // Ends the SELECT before the deletes below run.
    q.finish();
    // Replacing the whole map forgets rows that are gone, so a later request under the same key is
    // watched afresh. A failed SELECT has returned before this and keeps the old times.
    m_watched = watched;
    for (const Seen &gone : std::as_const(stale)) {
        // Only while it still stands still: a desk that renewed meanwhile keeps it.
        QSqlQuery del(m_db());
        del.prepare(u"DELETE FROM TERMINALISTEGI WHERE SAHIP = ? AND ADRES = ? AND SAYAC = ?"_s);
        del.addBindValue(gone.key.desk);
        del.addBindValue(gone.key.address);
        del.addBindValue(gone.counter);
        if (!del.exec())
            board.error = del.lastError().text();
        // Dropped whether or not the DELETE removed the row; one that is still there counts as new
        // at the next read() and gets the full kStaleMs again.
        m_watched.remove(gone.key.desk + u'\n' + gone.key.address);
    }
    return board;
}

bool TerminalLoans::confirm(const QList<Key> &keys, const QString &token)
{
    for (const Key &key : keys) {
        QSqlQuery q(m_db());
        q.prepare(u"UPDATE TERMINALISTEGI SET ONAY = ? WHERE SAHIP = ? AND ADRES = ?"_s);
        q.addBindValue(token);
        q.addBindValue(key.desk);
        q.addBindValue(key.address);
        // Stops at the first failure; the requests before it have already been updated.
        if (!q.exec())
            return false;
    }
    return true;
}

bool TerminalLoans::finishDownload(const Key &key, const QString &token, const QString &result)
{
    QSqlQuery q(m_db());
    q.prepare(u"UPDATE TERMINALISTEGI SET ONAY = ?, SONUC = ? WHERE SAHIP = ? AND ADRES = ?"_s);
    q.addBindValue(token);
    q.addBindValue(result.left(2000));
    q.addBindValue(key.desk);
    q.addBindValue(key.address);
    // True says that the statement ran; a request withdrawn meanwhile matches no row and is not an
    // error.
    return q.exec();
}
