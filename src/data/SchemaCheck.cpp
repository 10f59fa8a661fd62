/*
 * Compares an open database with the program's schema statements and adds what can be added in
 * place. missingTables() only reports; the functions that add look in Firebird's RDB$ system
 * tables first and create just what is absent. The list from addedOnOpenTables() links the two:
 * missingTables() leaves those tables out because addMissingTables() makes them. Failure comes
 * back as false or, from missingTables(), as an empty list with the text in `error`, which is not
 * cleared on success.
 */
#include "SchemaCheck.h"

#include "DatabaseCreator.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace SchemaCheck {

// Takes the table names out of the schema's own CREATE TABLE statements, in their order,
// upper-cased because Firebird stores unquoted names in capitals.
QStringList schemaTables()
{
    static const QRegularExpression createTable(u"^\\s*CREATE\\s+TABLE\\s+(\\w+)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    const QStringList statements = DatabaseCreator::schemaStatements();
    for (const QString &statement : statements) {
        const QRegularExpressionMatch match = createTable.match(statement);
        if (match.hasMatch())
            tables << match.captured(1).toUpper();
    }
    return tables;
}

QStringList missingTables(const QSqlDatabase &db, QString *error)
{
    // System names can come back padded with spaces, hence TRIM, and the flag can be NULL, hence
    // COALESCE; without them a table that is there could look missing.
    QSqlQuery q(db);
    if (!q.exec(u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
                " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s)) {
        if (error)
            *error = q.lastError().text();
        // An empty list here means the read failed, not that nothing is missing; the caller tells
        // them apart by `error`.
        return {};
    }
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    QStringList missing;
    const QStringList tables = schemaTables();
    const QStringList added = addedOnOpenTables();
    for (const QString &table : tables) {
        if (!present.contains(table) && !added.contains(table))
            missing << table;
    }
    return missing;
}

namespace {
// Adds to `table` those of `added` (name, type as the schema gives it) that it lacks.
bool addMissingColumns(const QSqlDatabase &db, const QString &table,
                       const QList<std::pair<QString, QString>> &added, QString *error)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS"
              " WHERE RDB$RELATION_NAME = ?"_s);
    q.addBindValue(table);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    q.finish();
    for (const auto &[column, type] : added) {
        // Columns already there are skipped, so after a failure halfway a later run goes on with
        // those still lacking.
        if (present.contains(column))
            continue;
        // Each statement commits on its own, as DDL must before the column can be used.
        QSqlQuery alter(db);
        if (!alter.exec(u"ALTER TABLE %1 ADD %2 %3"_s.arg(table, column, type))) {
            if (error)
                *error = alter.lastError().text();
            return false;
        }
    }
    return true;
}
} // namespace

bool addMissingJournalColumns(const QSqlDatabase &db, QString *error)
{
    // The journal's columns that earlier versions did not have.
    return addMissingColumns(db, u"TERMINALKAYIT"_s,
                             {{u"OKUNMA"_s, u"TIMESTAMP"_s},
                              {u"KAYDEDILDI"_s, u"SMALLINT"_s},
                              {u"SERINO"_s, u"BIGINT"_s}},
                             error);
}

// Returns true when the unique index is there at the end. Otherwise `warning` says why, with
// either the database's message or the first duplicate found.
bool addMissingJournalKey(const QSqlDatabase &db, QString *warning)
{
    static const QString key = u"TERMINALKAYIT_SERINO"_s;
    // Asked before any work and again after CREATE, when only the index being listed proves that
    // it was built.
    const auto present = [&db] {
        QSqlQuery q(db);
        q.prepare(u"SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"_s);
        q.addBindValue(key);
        return q.exec() && q.next();
    };
    if (present())
        return true;
    // Rows the key would refuse are looked for first: the index is built only when its
    // statement commits, and a refusal there is not reported to a statement run on its own.
    QString failure, duplicate;
    QSqlQuery twice(db);
    if (!twice.exec(u"SELECT FIRST 1 AILE, SLOT, SERINO, COUNT(*) FROM TERMINALKAYIT"
                    " WHERE SERINO IS NOT NULL GROUP BY AILE, SLOT, SERINO"
                    " HAVING COUNT(*) > 1"_s)) {
        failure = twice.lastError().text();
    } else if (twice.next()) {
        duplicate = u"AILE %1, SLOT %2, SERINO %3 (%4 satır)"_s.arg(twice.value(0).toString(),
                                                                    twice.value(1).toString(),
                                                                    twice.value(2).toString(),
                                                                    twice.value(3).toString());
    } else {
        twice.finish();
        // The key text joins the three values, such as '1/23/5'; the slashes keep AILE 1, SLOT 23
        // apart from AILE 12, SLOT 3. A row without SERINO gives NULL, and Firebird lets a unique
        // index hold many NULLs, so such rows never collide.
        QSqlQuery make(db);
        if (!make.exec(
                u"CREATE UNIQUE INDEX %1 ON TERMINALKAYIT COMPUTED BY"
                " (IIF(SERINO IS NULL, NULL, AILE || '/' || SLOT || '/' || SERINO))"_s.arg(key)))
            failure = make.lastError().text();
        else if (present())
            return true;
    }
    if (warning)
        *warning = u"Terminal kayıtları günlüğüne (TERMINALKAYIT) aynı kaydın iki kez "
                   "alınmasını önleyen anahtar eklenemedi. Program anahtarsız çalışmaya devam "
                   "ediyor ve kayıtları önceki gibi değerleriyle eşleştiriyor; anahtar bir sonraki "
                   "açılışta yeniden denenecek.\n\n%1"_s.arg(
                       duplicate.isEmpty()
                           ? u"Veritabanının mesajı: "_s + failure
                           : u"Günlükte aynı terminalin aynı seri numaralı kaydı birden çok kez "
                             "bulunuyor: "_s
                                 + duplicate);
    return false;
}

bool addMissingUserRoleColumn(const QSqlDatabase &db, QString *error)
{
    // No default is given, so rows already in the table read NULL in the new column.
    return addMissingColumns(db, u"PERSONEL"_s, {{u"YETKI"_s, u"SMALLINT"_s}}, error);
}

// A table named here is no longer reported by missingTables(), so its CREATE TABLE must be among
// the schema statements for addMissingTables() to make it.
QStringList addedOnOpenTables()
{
    return {u"DEGISIKLIKKAYDI"_s, u"TERMINALKIRASI"_s, u"TERMINALISTEGI"_s};
}

bool addMissingTables(const QSqlDatabase &db, QString *error)
{
    return makeMissingTables(db, addedOnOpenTables(), DatabaseCreator::schemaStatements(), error);
}

bool makeMissingTables(const QSqlDatabase &db, const QStringList &tables,
                       const QStringList &statements, QString *error)
{
    // Captures the table from both kinds of statement: "CREATE TABLE T" and "CREATE DESCENDING
    // INDEX I ON T" both give T, so an index is made along with its new table.
    static const QRegularExpression
        madeFor(u"^\\s*CREATE\\s+(?:TABLE|(?:DESCENDING\\s+)?INDEX\\s+\\w+\\s+ON)\\s+(\\w+)"_s,
                QRegularExpression::CaseInsensitiveOption);
    QSqlQuery present(db);
    // The list is settled before anything is created; checking during the second loop would find a
    // table just made and skip its indexes.
    QStringList toMake;
    for (const QString &table : tables) {
        present.prepare(u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"_s);
        present.addBindValue(table);
        if (!present.exec()) {
            if (error)
                *error = present.lastError().text();
            return false;
        }
        if (!present.next())
            toMake << table;
    }
    present.finish();
    // Statements run in the order given, so a table must stand before its indexes.
    for (const QString &statement : statements) {
        const QRegularExpressionMatch match = madeFor.match(statement);
        if (!match.hasMatch() || !toMake.contains(match.captured(1).toUpper()))
            continue;
        // Each statement commits on its own: the index needs its table committed.
        QSqlQuery make(db);
        if (!make.exec(statement)) {
            if (error)
                *error = make.lastError().text();
            return false;
        }
    }
    return true;
}

bool addMissingPassageEvent(const QSqlDatabase &db, QString *error)
{
    static const QString name = u"ISLEM_BILDIR"_s;
    QSqlQuery present(db);
    present.prepare(u"SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"_s);
    present.addBindValue(name);
    if (!present.exec()) {
        if (error)
            *error = present.lastError().text();
        return false;
    }
    if (present.next())
        return true;
    present.finish();
    const QStringList statements = DatabaseCreator::schemaStatements();
    for (const QString &statement : statements) {
        // The space after the name keeps out a trigger whose name merely begins the same; the
        // comparison is case-sensitive.
        if (!statement.startsWith(u"CREATE TRIGGER "_s + name + u' '))
            continue;
        QSqlQuery make(db);
        if (make.exec(statement))
            return true;
        if (error)
            *error = make.lastError().text();
        return false;
    }
    // Schema statements without this trigger count as success: nothing is made and `error` stays
    // as it was.
    return true;
}

QString missingTablesText(const QString &path, const QStringList &missing)
{
    // Both values go in through one arg() call, so a "%2" inside the path is left as it is.
    return u"Veritabanı eksik: %1\n\nŞu tablolar yok: %2\n\nDosya büyük olasılıkla "
           "oluşturulurken yarıda kesildi; program dosyada hiçbir şeyi değiştirmedi. Dosyayı "
           "başka bir yere taşıyın ya da silin: program bir sonraki başlangıçta boş bir "
           "veritabanı oluşturmayı önerir."_s.arg(QDir::toNativeSeparators(path),
                                                  missing.join(u", "_s));
}

} // namespace SchemaCheck
