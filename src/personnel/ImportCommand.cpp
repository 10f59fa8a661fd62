/*
 * Runs a whole import from the command line, from the institution to the last person. The steps up
 * to the import's start share one `error` text, and the first that fails prints it and returns
 * Stopped. The file goes through read, byHeader, check and fill before PersonImport starts; then
 * each loop turn makes one importNext call. Created persons go to `out`, messages to `err`.
 */
#include "ImportCommand.h"

#include "Clock.h"
#include "DataModule.h"
#include "ImportFile.h"
#include "ImportMapping.h"
#include "PersonImport.h"
#include "PollOnceCommand.h"
#include "Session.h"
#include "TerminalFactories.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

namespace ImportCommand {

int run(DataModule &dm, const QString &file, const QString &institution, QTextStream &out,
        QTextStream &err)
{
    QString error;
    const QString code = PollOnceCommand::institutionCode(dm.localDatabase(), institution, &error);
    if (code.isEmpty()) {
        err << error << Qt::endl;
        return Stopped;
    }
    dm.session().activeInstitutionCode = code;

    const std::optional<ImportTable> table = ImportFile::read(file, &error);
    const std::optional<ImportMapping::Map> map
        = table ? ImportMapping::byHeader(*table, ImportKind::Spreadsheet, &error) : std::nullopt;
    // When the read failed `map` is empty too, so `*table` is reached only with a table, and
    // `error` still holds the failed step's text.
    if (!map || !ImportMapping::check(*table, ImportKind::Spreadsheet, *map, true, &error)) {
        err << error << Qt::endl;
        return Stopped;
    }
    const TerminalFactories terminals = TerminalFactories::network(dm.settings());
    PersonImport import(dm.database(), ImportKind::Spreadsheet, code, Clock().today(),
                        terminals.smackBio(), terminals.zk());
    if (!import.start(ImportMapping::fill(*table, ImportKind::Spreadsheet, *map, true), &error)) {
        err << u"Terminal listesi okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(error) << Qt::endl;
        return Stopped;
    }
    ImportStop stop;
    while (!import.isDone()) {
        // importNext also succeeds for a person already there; only the list growing past this
        // count tells that case from a created person.
        const qsizetype alreadyThere = import.alreadyThere().size();
        if (!import.importNext(&stop)) {
            // The header is the file's first line, so the first person is on its second.
            err << stop.text(2, u"sütunu"_s) << Qt::endl;
            return Stopped;
        }
        if (import.alreadyThere().size() > alreadyThere) {
            err << u"%1. satırın personeli zaten kayıtlı; ikinci kez kaydedilmedi."_s.arg(
                import.alreadyThere().constLast() + 2)
                << Qt::endl;
            continue;
        }
        const ImportedPerson &person = import.created().constLast();
        out << person.sira << u'\t' << person.firstName << u'\t' << person.lastName << Qt::endl;
    }
    // Every person is saved; a card a terminal did not take is said, not a failure.
    if (const QString missed = import.missedCardsText(); !missed.isEmpty())
        err << missed << Qt::endl;
    return Imported;
}

} // namespace ImportCommand
