#include "PassageSums.h"

#include "DatabaseCreator.h"
#include "SchemaCheck.h"
#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace PassageSums {

namespace {

const QString triggerName = u"ISLEM_TOPLAMLAR"_s;

// Folding pays once this many rows more than keys wait: below it a read adds them up in far
// less time than a fold's delete and insert take.
constexpr qint64 kFoldFrom = 500;

const QString sumsSchema = u":/velindo/running_sums.sql"_s;

QString triggerStatement()
{
    const QStringList statements = DatabaseCreator::statementsOf(sumsSchema);
    for (const QString &statement : statements) {
        if (statement.startsWith(u"CREATE TRIGGER "_s + triggerName + u' '))
            return statement;
    }
    return {};
}

// Present: the trigger exists (which keeps its tables from being dropped); active: it runs.
struct TriggerState
{
    bool present = false;
    bool active = false;
};

std::optional<TriggerState> triggerState(const QSqlDatabase &db, QString *error)
{
    QSqlQuery state(db);
    state.prepare(u"SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                  "WHERE RDB$TRIGGER_NAME = ?"_s);
    state.addBindValue(triggerName);
    if (!state.exec()) {
        if (error)
            *error = state.lastError().text();
        return std::nullopt;
    }
    TriggerState out;
    out.present = state.next();
    out.active = out.present && state.value(0).toInt() == 0;
    state.finish(); // its snapshot would stay open otherwise
    return out;
}

bool isKept(const QSqlDatabase &db)
{
    const std::optional<TriggerState> state = triggerState(db, nullptr);
    return state && state->active;
}

bool failed(const QString &message, QString *error)
{
    if (error)
        *error = message;
    return false;
}

// Replaces the rows of `table` matching `where` by `sums` (the insert's values per row) in the
// one transaction `unit` that read them. Rows committed by others after it began stay, since
// it neither saw nor deletes them; a desk folding the same rows at once makes one of the two
// roll back.
bool replaced(UnitOfWork &unit, const QString &table, const QString &where,
              const QVariantList &whereValues, const QString &insert,
              const QList<QVariantList> &sums)
{
    if (!unit.exec(u"DELETE FROM %1 %2"_s.arg(table, where), whereValues))
        return false;
    QSqlQuery add = unit.prepare(insert);
    for (const QVariantList &row : sums) {
        for (const QVariant &value : row)
            add.addBindValue(value);
        if (!unit.exec(add))
            return false;
    }
    return unit.commit();
}

} // namespace

bool install(const QSqlDatabase &db, QString *error)
{
    const std::optional<TriggerState> state = triggerState(db, error);
    if (!state)
        return false;
    if (state->active)
        return true;
    if (!SchemaCheck::makeMissingTables(db, {u"GECISHARCAMA"_s, u"GECISSAYISI"_s, u"TOPLAMDURUMU"_s},
                                        DatabaseCreator::statementsOf(sumsSchema), error))
        return false;
    const bool present = state->present;
    const QString make = present ? u"ALTER TRIGGER %1 ACTIVE"_s.arg(triggerName)
                                 : triggerStatement();
    {
        // The trigger and the mark that the sums do not hold the log yet commit together.
        UnitOfWork unit(db);
        if (!unit.exec(make) || !unit.exec(u"DELETE FROM TOPLAMDURUMU"_s)
            || !unit.exec(u"INSERT INTO TOPLAMDURUMU (ESIK, DOLU) VALUES (NULL, 0)"_s)
            || !unit.commit())
            return failed(unit.errorText(), error);
    }
    // This transaction began after the trigger was committed, so every one from it on wrote the
    // sums with the log. Left empty, the first fill sets it.
    UnitOfWork mark(db);
    if (!mark.exec(u"UPDATE TOPLAMDURUMU SET ESIK = CURRENT_TRANSACTION WHERE ESIK IS NULL"_s))
        return failed(mark.errorText(), error);
    return mark.commit() || failed(mark.errorText(), error);
}

bool switchOff(const QSqlDatabase &db, QString *error)
{
    const std::optional<TriggerState> state = triggerState(db, error);
    if (!state)
        return false;
    if (!state->present)
        return true;
    // The tables stay: without the trigger no reader trusts them, and a later install marks
    // them to be filled again.
    QSqlQuery drop(db);
    if (drop.exec(u"DROP TRIGGER %1"_s.arg(triggerName)))
        return true;
    if (error)
        *error = drop.lastError().text();
    return false;
}

bool areWhole(UnitOfWork &unit)
{
    // A trigger dropped or switched off by hand no longer keeps them. Asked first, so that a
    // database without the sums' tables never fails the caller's unit.
    if (!isKept(unit.database()))
        return false;
    QList<QVariantList> rows;
    return unit.fetch(u"SELECT COUNT(*) FROM TOPLAMDURUMU WHERE DOLU = 1 AND EXISTS (SELECT 1 "
                      "FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? "
                      "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0)"_s,
                      {triggerName}, 1, &rows)
           && !rows.isEmpty() && rows.first().first().toInt() > 0;
}

bool fillWhenSafe(const QSqlDatabase &db)
{
    if (!isKept(db))
        return false;
    {
        UnitOfWork check(db);
        if (areWhole(check))
            return true;
        QList<QVariantList> mark;
        if (!check.fetch(u"SELECT ESIK FROM TOPLAMDURUMU WHERE DOLU = 0"_s, {}, 1, &mark)
            || mark.isEmpty())
            return false;
        if (mark.first().first().isNull()) {
            // The trigger's own mark was never written: from this transaction on the trigger
            // surely ran, so the fill waits for those older than it.
            (void) check.exec(u"UPDATE TOPLAMDURUMU SET ESIK = CURRENT_TRANSACTION "
                              "WHERE ESIK IS NULL"_s);
            (void) check.commit();
            return false;
        }
        // A transaction older than the trigger may have written passages without their sums and
        // commit them after the fill began, which would then miss them. Asked before the fill's
        // own transaction begins, so none can end unseen in between. Every transaction still
        // open is listed, whether or not a statement of it runs just now; a read-only one
        // (Qt reads through one) has written nothing.
        QList<QVariantList> older;
        if (!check.fetch(u"SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID < ? "
                         "AND MON$READ_ONLY = 0"_s,
                         {mark.first().first()}, 1, &older)
            || older.isEmpty() || older.first().first().toInt() > 0 || !check.commit())
            return false;
    }
    // The differences this transaction sees are replaced by the log as it sees it; those
    // committed after it began stay and add what it could not see.
    UnitOfWork fill(db);
    return fill.exec(u"DELETE FROM GECISHARCAMA"_s)
           && fill.exec(u"DELETE FROM GECISSAYISI"_s)
           // In the log's stored order: the persons' index would visit its pages again and again.
           && fill.exec(u"INSERT INTO GECISHARCAMA (ILGILIKISIKOD, FIYAT) "
                        "SELECT ILGILIKISIKOD, SUM(FIYAT) FROM ISLEM "
                        "WHERE ILGILIKISIKOD IS NOT NULL AND FIYAT <> 0 GROUP BY ILGILIKISIKOD "
                        "PLAN SORT (ISLEM NATURAL)"_s)
           && fill.exec(u"INSERT INTO GECISSAYISI (TARIH, DEPARTMAN, ADET) "
                        "SELECT TARIH, NULLIF(TRIM(DEPARTMAN), ''), COUNT(*) FROM ISLEM "
                        "WHERE TARIH IS NOT NULL GROUP BY 1, 2 PLAN SORT (ISLEM NATURAL)"_s)
           // Another desk filling at the same time meets this row and rolls back.
           && fill.exec(u"UPDATE TOPLAMDURUMU SET DOLU = 1 WHERE DOLU = 0"_s) && fill.commit();
}

bool fillWhenSafe(const QSqlDatabase &db, const Progress &progress)
{
    if (!isKept(db))
        return false;
    {
        UnitOfWork check(db);
        if (areWhole(check))
            return true;
    }
    static std::atomic_int counter{0};
    const QString name = u"velindo-sums-fill-%1"_s.arg(++counter);
    // A connection is used on the thread that made it; the clone is made from the name alone,
    // which Qt allows from any thread.
    const QString source = db.connectionName();
    auto filled = std::async(std::launch::async, [source, name] {
        bool ok = false;
        {
            QSqlDatabase own = QSqlDatabase::cloneDatabase(source, name);
            ok = own.open() && fillWhenSafe(own);
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    });
    while (filled.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        progress.pulse();
    }
    return filled.get();
}

std::optional<QList<std::pair<QString, double>>> spentByPerson(UnitOfWork &unit)
{
    QList<QVariantList> rows;
    if (!unit.fetch(u"SELECT ILGILIKISIKOD, SUM(FIYAT) FROM GECISHARCAMA "
                    "GROUP BY ILGILIKISIKOD"_s,
                    {}, 2, &rows))
        return std::nullopt;
    QList<std::pair<QString, double>> spent;
    spent.reserve(rows.size());
    for (const QVariantList &row : rows)
        spent.append({row.at(0).toString(), row.at(1).toDouble()});
    return spent;
}

std::optional<QList<DepartmentPassages>> passagesPerDepartment(UnitOfWork &unit, QDate from,
                                                               QDate until, qint64 *rowsRead)
{
    QList<QVariantList> rows;
    if (!unit.fetch(u"SELECT DEPARTMAN, SUM(ADET), COUNT(*) FROM GECISSAYISI "
                    "WHERE TARIH >= ? AND TARIH < ? GROUP BY DEPARTMAN "
                    "ORDER BY DEPARTMAN NULLS LAST"_s,
                    {from, until}, 3, &rows))
        return std::nullopt;
    QList<DepartmentPassages> out;
    qint64 read = 0;
    for (const QVariantList &row : rows) {
        read += row.at(2).toLongLong();
        // Every passage of it was deleted or moved elsewhere: the log has none of it.
        if (row.at(1).toLongLong() != 0)
            out.append({row.at(0), row.at(1).toLongLong()});
    }
    if (rowsRead)
        *rowsRead = read;
    return out;
}

bool foldSpent(const QSqlDatabase &db)
{
    if (!isKept(db))
        return false;
    UnitOfWork unit(db);
    QList<QVariantList> sums;
    if (!unit.fetch(u"SELECT ILGILIKISIKOD, SUM(FIYAT), COUNT(*) FROM GECISHARCAMA "
                    "GROUP BY ILGILIKISIKOD"_s,
                    {}, 3, &sums))
        return false;
    qint64 rows = 0;
    QList<QVariantList> kept;
    for (const QVariantList &sum : sums) {
        rows += sum.at(2).toLongLong();
        if (sum.at(1).toDouble() != 0)
            kept.append({sum.at(0), sum.at(1)});
    }
    if (rows - sums.size() < kFoldFrom)
        return false;
    return replaced(unit, u"GECISHARCAMA"_s, {}, {},
                    u"INSERT INTO GECISHARCAMA (ILGILIKISIKOD, FIYAT) VALUES (?, ?)"_s, kept);
}

bool foldDays(const QSqlDatabase &db, QDate from, QDate until)
{
    if (!isKept(db))
        return false;
    UnitOfWork unit(db);
    QList<QVariantList> sums;
    if (!unit.fetch(u"SELECT TARIH, DEPARTMAN, SUM(ADET), COUNT(*) FROM GECISSAYISI "
                    "WHERE TARIH >= ? AND TARIH < ? GROUP BY TARIH, DEPARTMAN"_s,
                    {from, until}, 4, &sums))
        return false;
    qint64 rows = 0;
    QList<QVariantList> kept;
    for (const QVariantList &sum : sums) {
        rows += sum.at(3).toLongLong();
        if (sum.at(2).toLongLong() != 0)
            kept.append({sum.at(0), sum.at(1), sum.at(2)});
    }
    if (rows - sums.size() < kFoldFrom)
        return false;
    return replaced(unit, u"GECISSAYISI"_s, u"WHERE TARIH >= ? AND TARIH < ?"_s, {from, until},
                    u"INSERT INTO GECISSAYISI (TARIH, DEPARTMAN, ADET) VALUES (?, ?, ?)"_s, kept);
}

} // namespace PassageSums
