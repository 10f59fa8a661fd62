/*
 * Tracks whether the database connection is lost and decides, tick by tick, whether polling may
 * run. A failed tick goes to absorbFailure(), which enters the lost state only if the connection
 * no longer answers; beforeTick() then skips ticks until a reopen succeeds. Both share the lost
 * flag and the two counters, so each loss starts its back-off afresh.
 */
#include "DatabaseLossGuard.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DatabaseLink.h"
#include "HostStatementWatchdog.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

DatabaseLossGuard::DatabaseLossGuard(DataModule &dm, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
{
}

bool DatabaseLossGuard::beforeTick()
{
    if (!m_lost)
        return true;
    if (m_ticksToWait > 0) {
        --m_ticksToWait;
        return false;
    }
    QString error;
    if (!DatabaseLink::reopen(m_dm, &error)) {
        ++m_failedAttempts;
        // The attempting tick counts too, hence the minus 1: the first failure gives 2 - 1 = 1
        // skipped tick, the fifth min(32, 20) - 1 = 19.
        m_ticksToWait = std::min(1 << std::min(m_failedAttempts, 5), kMaxTicksBetweenAttempts) - 1;
        return false;
    }
    // Cleared before the signal, so a directly connected slot already sees isLost() false.
    m_lost = false;
    m_failedAttempts = 0;
    m_ticksToWait = 0;
    emit databaseBack(u"Veritabanına yeniden bağlanıldı (%1); terminaller yeniden yoklanıyor."_s.arg(
        QDir::toNativeSeparators(m_target)));
    return true;
}

bool DatabaseLossGuard::absorbFailure(const QString &message)
{
    if (m_lost)
        return true;
    // A connection that still answers means the fault lies elsewhere, so the state stays
    // untouched.
    if (DatabaseLink::answers(m_dm.database()))
        return false;
    m_lost = true;
    m_failedAttempts = 0;
    // Zero lets the very next tick try to reopen.
    m_ticksToWait = 0;
    m_target = DatabaseLink::target(m_dm.database());
    // A server that stopped answering is told apart from one that went away.
    const QString silent
        = HostStatementWatchdog::instance().wasCut(m_dm.database())
              ? u"Veritabanı sunucusu %1 ms içinde yanıt vermediği için bağlantı kesildi.\n\n"_s.arg(
                  m_dm.settings().hostStatementTimeoutMs())
              : QString();
    emit databaseLost(
        silent
        + u"Veritabanı bağlantısı koptu: %1\n\nGeçişler şu an kaydedilemiyor. Okunan kayıtlar "
          "terminallerde ya da sunucudaki kayıt günlüğünde bekliyor; hiçbiri kaybolmaz, hiçbiri "
          "iki "
          "kez kaydedilmez. Program "
          "veritabanına kendiliğinden yeniden bağlanmayı deniyor ve bağlandığında yoklama "
          "sürüyor.\n\nVeritabanının mesajı: %2"_s.arg(QDir::toNativeSeparators(m_target), message));
    return true;
}
