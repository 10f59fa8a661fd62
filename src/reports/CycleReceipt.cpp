/*
 * Makes a function that turns one saved ISLEM row into a receipt. Each call reads the row from the
 * main connection, then the active institution from the local database, and passes both to
 * ReceiptPrinter with the current time. Either read failing ends the call with a message.
 */
#include "CycleReceipt.h"

#include "Clock.h"
#include "DataModule.h"
#include "InstitutionStore.h"
#include "ReceiptPrinter.h"
#include "UnitOfWork.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace CycleReceipt {

namespace {
QString readErrorText(const QString &databaseText)
{
    return u"Fiş bilgileri okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(databaseText);
}
} // namespace

// The returned function owns `output` but holds `dm` and `clock` by reference, so both must
// outlive it. Its error pointer is written without a check and must not be null.
std::function<bool(qint64, QString *)> step(DataModule &dm, const Clock &clock,
                                            ReceiptPrinter::Output output)
{
    return [&dm, &clock, output = std::move(output)](qint64 sirakod, QString *error) {
        // Connection, session and time are fetched on each call, so a later sign-in is followed
        // without making a new step.
        const QSqlDatabase db = dm.database();
        UnitOfWork uow(db);
        QSqlQuery row = uow.prepare(
            u"SELECT ILGILIKISIKOD, ACIKLAMA FROM ISLEM WHERE SIRAKOD = ?"_s);
        row.addBindValue(int(sirakod));
        if (!uow.exec(row)) {
            *error = readErrorText(uow.errorText());
            return false;
        }
        // A row that no longer exists needs no receipt and counts as success.
        if (!row.next())
            return true;
        // Both values are copied out before the rollback ends the transaction the query reads in.
        const QString person = row.value(0).toString();
        const QString description = row.value(1).toString();
        uow.rollback(); // only read
        // The active institution's record always comes from the local file, also when the
        // sign-in has pointed the main connection at a host.
        QString institutionError;
        const std::optional<InstitutionStore::Record> institution
            = InstitutionStore(dm.localDatabase())
                  .find(dm.session().activeInstitutionCode, &institutionError);
        // The message decides, not the empty optional: a missing record is no error and goes on
        // with a default Record.
        if (!institutionError.isEmpty()) {
            *error = readErrorText(institutionError);
            return false;
        }
        const InstitutionStore::Record record = institution.value_or(InstitutionStore::Record{});
        const ReceiptPrinter::Outcome outcome = ReceiptPrinter::printForRow(db, person, description,
                                                                            record.faiztipi,
                                                                            record.unvani,
                                                                            clock.now(), output,
                                                                            error);
        // Any outcome other than Failed counts as success for the caller.
        return outcome != ReceiptPrinter::Outcome::Failed;
    };
}

} // namespace CycleReceipt
