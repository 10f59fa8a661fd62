/*
 * Runs the main window's small statements on the data module's current connection, fetched anew by
 * each call. The reads hold a watchdog watch while they execute and fetch; the writes go through a
 * unit of work that is committed before success is returned. No read or write here asks mayRead()
 * itself, so a caller that must not block has to ask it first. Failures come back through the
 * return value, with the database's text in the optional error string.
 */
#include "MainWindowData.h"

#include "AppSettings.h"
#include "AuditTrail.h"
#include "BackupLine.h"
#include "DataModule.h"
#include "DatabaseLink.h"
#include "HostStatementWatchdog.h"
#include "UnitOfWork.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Decimal text of a whole number kept in a floating column; empty optional for anything else.
std::optional<double> wholeNumber(const QString &text)
{
    // " 12 " gives 12.0, while "12.5", "abc" and an empty text give nothing, so photo() runs no
    // query for them.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return double(n);
}

} // namespace

// A clock passed in is held by reference and must outlive this object. The fallback binds to
// m_computerClock, which has to stay declared before m_clock so that it is constructed first.
MainWindowData::MainWindowData(DataModule &dm, const Clock *clock)
    : m_dm(dm)
    , m_clock(clock ? *clock : m_computerClock)
{
}

bool MainWindowData::mayRead(DataModule &dm)
{
    const QSqlDatabase db = dm.database();
    const HostStatementWatchdog &watchdog = HostStatementWatchdog::instance();
    // Asked before the reopen below, so that no new connection is tried while the server seems
    // silent.
    if (watchdog.seemsSilent(db, kHostPatienceMs))
        return false;
    QString ignored; // a reopen that fails leaves the link cut, and the next read tries again
    return !watchdog.wasCut(db) || DatabaseLink::reopen(dm, &ignored);
}

std::optional<MainWindowData::Photo> MainWindowData::photo(const QString &ilgiliKisiKod,
                                                           QString *error) const
{
    const auto sira = wholeNumber(ilgiliKisiKod);
    if (!sira)
        return std::nullopt;
    const HostStatementWatchdog::Watch watch(m_dm.database());
    QSqlQuery query(m_dm.database());
    query.setForwardOnly(true);
    query.prepare(u"SELECT RESIM, ADI, SOYADI FROM KART WHERE SIRA = ?"_s);
    query.addBindValue(*sira);
    // Only a failed statement sets the error; a text that is no number and an unknown person also
    // return nothing but leave it untouched.
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return Photo{query.value(0).toByteArray(), query.value(1).toString(), query.value(2).toString()};
}

QString MainWindowData::konu(qint64 sirakod, QString *error) const
{
    const HostStatementWatchdog::Watch watch(m_dm.database());
    QSqlQuery query(m_dm.database());
    query.setForwardOnly(true);
    query.prepare(u"SELECT FIRST 1 KONU FROM ISLEM WHERE SIRAKOD = ?"_s);
    query.addBindValue(int(sirakod));
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return QString();
    }
    // An unknown passage gives an empty text without an error, just as an empty KONU does.
    if (!query.next())
        return QString();
    // A text BLOB arrives as the bytes of the connection's UTF-8.
    const QVariant v = query.value(0);
    return v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                      : v.toString();
}

bool MainWindowData::run(const QString &sql, const QVariantList &values, QString *error) const
{
    UnitOfWork uow(m_dm.database());
    if (!uow.exec(sql, values) || !uow.commit()) {
        setError(error, uow.errorText());
        return false;
    }
    return true;
}

bool MainWindowData::deletePassage(qint64 sirakod, QString *error) const
{
    // SIRAKOD is an INTEGER column: a wider value cannot name a row, and binding it would wrap.
    if (sirakod < std::numeric_limits<int>::min() || sirakod > std::numeric_limits<int>::max())
        return true;
    UnitOfWork uow(m_dm.database());
    const QVariantList key{int(sirakod)};
    const auto before = AuditTrail::readRows(uow, u"ISLEM"_s, u"SIRAKOD = ?"_s, key);
    if (before && before->isEmpty())
        return true; // another desk deleted it meanwhile: nothing changes, nothing to record
    // An empty optional means the read itself failed. The chain stops at the first failure, so the
    // commit is reached only once the audit row is written and the delete has run.
    if (!before
        || !AuditTrail::record(uow, {m_dm.session().auditName(), m_clock.now(),
                                     AuditTrail::deleteRowAction(), u"SIRAKOD = %1"_s.arg(sirakod),
                                     AuditTrail::rowsText(*before)})
        || !uow.exec(u"DELETE FROM ISLEM WHERE SIRAKOD = ?"_s, key) || !uow.commit()) {
        setError(error, uow.errorText());
        return false;
    }
    return true;
}

bool MainWindowData::fillMissingCreditDates(QString *error) const
{
    // Only rows still without a date match, so running it again changes nothing.
    return run(u"UPDATE KONTORHAKKI SET TARIHB = ? WHERE TARIHB IS NULL"_s, {QDate(2019, 1, 1)},
               error);
}

bool MainWindowData::clearDurum(QString *error) const
{
    return run(u"DELETE FROM DURUM"_s, {}, error);
}

bool MainWindowData::ensureBackupFolder() const
{
    return BackupLine::makeFolder(QDir(m_dm.settings().dataFolder()).filePath(u"Yedek"_s));
}
