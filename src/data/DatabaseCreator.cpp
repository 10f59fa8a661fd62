/*
 * Builds a new database from the schema script held in the program's resources. The script is
 * split into single statements, which run one by one through Firebird's C interface on a file with
 * a temporary name. Only after the last commit and a clean detach does that file get its real
 * name. A failure on the way removes the unfinished file and reports the reason through `error`.
 */
#include "DatabaseCreator.h"

#include "FirebirdStatus.h"
#include "LeftoverFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A quote inside the text is doubled, so a path such as /data/o'b becomes '/data/o''b' and does
// not end the literal early.
QByteArray quoted(const QByteArray &text)
{
    QByteArray out = text;
    out.replace('\'', "''");
    return '\'' + out + '\'';
}

} // namespace

QStringList DatabaseCreator::schemaStatements()
{
    return statementsOf(u":/velindo/schema.sql"_s);
}

// A statement ends only where a line ends with the terminator, so the script must keep each
// statement's end on a line of its own or at a line's end. Text after the last terminator is
// dropped. A resource that cannot be opened gives an empty list, which create() reports as a
// failure.
QStringList DatabaseCreator::statementsOf(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A trigger's body holds ";" itself, so it is ended by the terminator of a "SET TERM" line.
    static const QRegularExpression setTerm(u"^SET\\s+TERM\\s+(\\S+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString current;
    QString terminator = u";"_s;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"--"_s))
            continue;
        if (const QRegularExpressionMatch term = setTerm.match(trimmed); term.hasMatch()) {
            // "SET TERM ^ ;" makes "^" the terminator, and "SET TERM ; ^" brings ";" back. The
            // line itself is a script command, not SQL for the server, so it is not kept.
            terminator = term.captured(1);
            continue;
        }
        current += line + u'\n';
        if (trimmed.endsWith(terminator)) {
            current = current.trimmed();
            current.chop(terminator.size());
            statements << current;
            current.clear();
        }
    }
    return statements;
}

bool DatabaseCreator::create(const QString &path, const QString &user, const QString &password,
                             QString *error, const std::function<void()> &afterStep)
{
    // Runs once after the database is made and once after each statement: 10 statements give 11
    // calls.
    const auto stepDone = [&afterStep] {
        if (afterStep)
            afterStep();
    };
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(u"Veritabanı dosyası zaten var, üzerine yazılmaz: %1"_s.arg(path));
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return fail(u"Veritabanı klasörüne yazılamıyor: %1"_s.arg(folder.absoluteFilePath()));

    // Read before anything is created, so a missing schema leaves no file behind.
    const QStringList statements = schemaStatements();
    if (statements.isEmpty())
        return fail(u"Veritabanı şeması programın içinde bulunamadı."_s);

    // Made under a name of its own and renamed into place only when complete, so a kill or a
    // power cut halfway leaves no half-made database that a later start would take for real.
    const QFileInfo target(path);
    LeftoverFiles::removeDead(target.absolutePath());
    const QString building = LeftoverFiles::ownedName(target.absolutePath(), target.fileName(),
                                                      u"olusturuluyor"_s);
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray create = "CREATE DATABASE " + quoted(QFile::encodeName(building)) + " USER "
                              + quoted(user.toUtf8()) + " PASSWORD " + quoted(password.toUtf8())
                              + " DEFAULT CHARACTER SET WIN1254 COLLATION PXW_TURK";
    // CREATE DATABASE needs no open transaction; it fills `db`, the handle the statements below
    // run on.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), SQL_DIALECT_V6, nullptr))
        return fail(u"Veritabanı oluşturulamadı: %1\n%2"_s.arg(path, firebirdStatusText(status)));
    stepDone();

    // DDL is committed statement by statement, as an index needs its table committed first.
    for (const QString &statement : statements) {
        const QByteArray sql = statement.toUtf8();
        // The isc_ calls return nonzero on failure, and the chain stops at the first one, so
        // `status` still holds that call's error.
        bool ok = !isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
        ok = ok
             && !isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6,
                                            nullptr);
        ok = ok && !isc_commit_transaction(status, &tr);
        if (!ok) {
            const QString message = firebirdStatusText(status);
            ISC_STATUS_ARRAY ignored;
            // A successful commit sets the handle to zero; a nonzero one means the transaction is
            // still open, and it must end before the database can be dropped.
            if (tr)
                isc_rollback_transaction(ignored, &tr);
            // Deletes the unfinished file and closes the connection in one step.
            isc_drop_database(ignored, &db);
            return fail(u"Veritabanı şeması kurulamadı: %1\n%2"_s.arg(message, statement.left(80)));
        }
        stepDone();
    }
    // The file has to be closed by the engine before it is renamed.
    if (isc_detach_database(status, &db)) {
        const QString message = firebirdStatusText(status);
        QFile::remove(building);
        return fail(u"Veritabanı oluşturulamadı: %1\n%2"_s.arg(path, message));
    }
    // The rename never replaces a file: one that appeared meanwhile is kept as it is.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        // Tells a target that appeared meanwhile from a move that failed for another reason.
        return fail(QFileInfo::exists(path)
                        ? u"Veritabanı dosyası zaten var, üzerine yazılmaz: %1"_s.arg(path)
                        : u"Veritabanı yerine taşınamadı: %1"_s.arg(path));
    }
    return true;
}
