#include "PassageLease.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRow = 1;

QString roleCode(PassageLease::Role role)
{
    return role == PassageLease::Role::Service ? u"SERVIS"_s : u"MASA"_s;
}
} // namespace

qint64 PassageLease::steadyMs()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

QString PassageLease::Holder::describe() const
{
    const QString kind = role == u"SERVIS"_s ? u"servis"_s : u"masa"_s;
    return u"%1, %2 (süreç %3)"_s.arg(kind, machine).arg(processId);
}

PassageLease::PassageLease(std::function<QSqlDatabase()> db, Role role, QString institution,
                           MonotonicMs monotonicMs)
    : m_db(std::move(db))
    , m_role(role)
    , m_institution(std::move(institution))
    , m_monotonicMs(monotonicMs ? std::move(monotonicMs) : MonotonicMs(&steadyMs))
    , m_token(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void PassageLease::setLinked(int linked, int terminals)
{
    m_linked = linked;
    m_terminals = terminals;
}

std::optional<PassageLease::Holder> PassageLease::read(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(u"SELECT SAHIP, SAYAC, TUR, MAKINE, SUREC, KURUM, BASLAMA, SONTIK, BAGLI,"
                   " TERMINALSAYISI FROM TERMINALKIRASI WHERE KIMLIK = ?"_s)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(kRow);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    Holder h;
    h.token = q.value(0).toString().trimmed();
    h.counter = q.value(1).toLongLong();
    h.role = q.value(2).toString().trimmed();
    h.machine = q.value(3).toString().trimmed();
    h.processId = q.value(4).toLongLong();
    h.institution = q.value(5).toString().trimmed();
    h.since = q.value(6).toDateTime();
    h.lastTick = q.value(7).toDateTime();
    h.linked = q.value(8).toInt();
    h.terminals = q.value(9).toInt();
    return h;
}

bool PassageLease::claim()
{
    m_error.clear();
    if (m_held) {
        if (renew())
            return true;
        // Taken over, edited by hand or not written: whoever holds it now, it is not this one.
        m_held = false;
    }
    QString error;
    const std::optional<Holder> seen = read(m_db(), &error);
    if (!error.isEmpty()) {
        m_error = error;
        return false;
    }
    if (!seen)
        return insertRow();
    if (seen->token == m_token) {
        // Still ours in the row, though a renewal failed (an update conflict): the counter
        // read is the one to go on from.
        m_counter = seen->counter;
        return (m_held = renew());
    }
    if (seen->released()) {
        m_other.reset();
        return take(seen);
    }
    m_other = seen;
    if (holderIsGone(*seen))
        return take(seen);
    if (seen->token != m_watchedToken || seen->counter != m_watchedCounter) {
        m_otherLive = seen->token == m_watchedToken && m_watchedCounter >= 0;
        m_watchedToken = seen->token;
        m_watchedCounter = seen->counter;
        m_watchedSince = now();
        return false;
    }
    if (now() - m_watchedSince < kLeaseMs && !holderIsGone(*seen))
        return false;
    return take(seen);
}

qint64 PassageLease::otherStillMs() const
{
    if (m_held || !m_other || m_watchedCounter < 0 || m_other->token != m_watchedToken)
        return 0;
    return now() - m_watchedSince;
}

QString PassageLease::statusLine(bool heldHere, const QString &holder, qint64 stillMs)
{
    if (heldHere)
        return u"Turnikeler: bu masa"_s;
    if (holder.isEmpty())
        return u"Turnikeler: bekleniyor"_s;
    // Renewals come a tick apart, read here a tick apart: a holder is late only once it has
    // let a renewal pass by as long as it may go on touching the terminals.
    if (stillMs > kHoldMs)
        return u"Turnikeler: %1 — yanıt vermiyor (%2 sn)"_s.arg(holder).arg(stillMs / 1000);
    return u"Turnikeler: %1"_s.arg(holder);
}

bool PassageLease::renew()
{
    const qint64 sentAt = now();
    QSqlQuery q(m_db());
    q.prepare(u"UPDATE TERMINALKIRASI SET SAYAC = SAYAC + 1, SONTIK = CURRENT_TIMESTAMP,"
              " BAGLI = ?, TERMINALSAYISI = ? WHERE KIMLIK = ? AND SAHIP = ? AND SAYAC = ?"_s);
    q.addBindValue(m_linked);
    q.addBindValue(m_terminals);
    q.addBindValue(kRow);
    q.addBindValue(m_token);
    q.addBindValue(m_counter);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() != 1)
        return false;
    ++m_counter;
    m_renewSentAt = sentAt;
    return true;
}

bool PassageLease::take(const std::optional<Holder> &seen)
{
    const qint64 sentAt = now();
    QSqlQuery q(m_db());
    // Only if the row is still as it was watched: of two takers, the second finds it changed.
    q.prepare(
        u"UPDATE TERMINALKIRASI SET SAHIP = ?, SAYAC = COALESCE(SAYAC, 0) + 1, TUR = ?, MAKINE = ?,"
        " SUREC = ?, KURUM = ?, BASLAMA = CURRENT_TIMESTAMP, SONTIK = CURRENT_TIMESTAMP,"
        " BAGLI = ?, TERMINALSAYISI = ?"
        " WHERE KIMLIK = ? AND COALESCE(SAHIP, '') = ? AND COALESCE(SAYAC, 0) = ?"_s);
    q.addBindValue(m_token);
    q.addBindValue(roleCode(m_role));
    q.addBindValue(QSysInfo::machineHostName().left(100));
    q.addBindValue(int(QCoreApplication::applicationPid()));
    q.addBindValue(m_institution);
    q.addBindValue(m_linked);
    q.addBindValue(m_terminals);
    q.addBindValue(kRow);
    q.addBindValue(seen->released() ? u""_s : seen->token);
    q.addBindValue(seen->counter);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() != 1)
        return false;
    m_counter = seen->counter + 1;
    m_renewSentAt = sentAt;
    m_held = true;
    m_other.reset();
    m_otherLive = false;
    m_watchedCounter = -1;
    return true;
}

bool PassageLease::insertRow()
{
    const qint64 sentAt = now();
    QSqlQuery q(m_db());
    // Of two processes that find no row, the key lets one insert it.
    q.prepare(u"INSERT INTO TERMINALKIRASI (KIMLIK, SAHIP, SAYAC, TUR, MAKINE, SUREC, KURUM,"
              " BASLAMA, SONTIK, BAGLI, TERMINALSAYISI)"
              " VALUES (?, ?, 1, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?, ?)"_s);
    q.addBindValue(kRow);
    q.addBindValue(m_token);
    q.addBindValue(roleCode(m_role));
    q.addBindValue(QSysInfo::machineHostName().left(100));
    q.addBindValue(int(QCoreApplication::applicationPid()));
    q.addBindValue(m_institution);
    q.addBindValue(m_linked);
    q.addBindValue(m_terminals);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    m_counter = 1;
    m_renewSentAt = sentAt;
    m_held = true;
    return true;
}

bool PassageLease::holderIsGone(const Holder &holder)
{
    // A holder on this machine whose process no longer exists cannot renew: a restart after a
    // crash need not wait the whole lease. A process id used again meanwhile only makes it wait.
    static const bool waitFull = qEnvironmentVariableIntValue("VELINDO_LEASE_WAIT_FULL") == 1;
    if (waitFull || holder.processId <= 0 || holder.machine != QSysInfo::machineHostName().left(100)
        || holder.processId == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(holder.processId), 0) != 0 && errno == ESRCH;
}

bool PassageLease::mayTouchTerminals()
{
    if (!m_held)
        return false;
    if (now() - m_renewSentAt >= kRenewMs && !renew()) {
        // A renewal that did not go through still leaves the rest of kHoldMs; one that found
        // the row changed ends the holding at once.
        if (m_error.isEmpty())
            m_held = false;
    }
    return m_held && now() - m_renewSentAt < kHoldMs;
}

void PassageLease::release()
{
    if (!m_held)
        return;
    m_held = false;
    QSqlQuery q(m_db());
    q.prepare(u"UPDATE TERMINALKIRASI SET SAHIP = NULL, SAYAC = SAYAC + 1, BAGLI = 0"
              " WHERE KIMLIK = ? AND SAHIP = ? AND SAYAC = ?"_s);
    q.addBindValue(kRow);
    q.addBindValue(m_token);
    q.addBindValue(m_counter);
    if (!q.exec())
        m_error = q.lastError().text();
}
