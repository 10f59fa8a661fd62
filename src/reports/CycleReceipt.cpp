#include "CycleReceipt.h"

#include "Clock.h"
#include "ReceiptPrinter.h"
#include "DataModule.h"
#include "UnitOfWork.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace CycleReceipt {

namespace {
QString readErrorText(const UnitOfWork &uow)
{
    return u"Fiş bilgileri okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(uow.errorText());
}

struct Institution
{
    QVariant receiptSwitch;
    QString title;
};

// The active institution's record always comes from the local file, also when the sign-in has
// pointed the main connection at a host.
bool readInstitution(const DataModule &dm, Institution *institution, QString *error)
{
    UnitOfWork uow(dm.localDatabase());
    QSqlQuery q = uow.prepare(u"SELECT FAIZTIPI, UNVANI FROM KOOPERATIF WHERE BLGLKODU = ?"_s);
    bool ok = false;
    const double code = dm.session().activeInstitutionCode.toDouble(&ok);
    q.addBindValue(ok ? QVariant(code) : QVariant(QMetaType::fromType<double>()));
    if (!uow.exec(q)) {
        *error = readErrorText(uow);
        return false;
    }
    if (q.next()) {
        institution->receiptSwitch = q.value(0);
        institution->title = q.value(1).toString();
    }
    return true; // only read: the unit rolls back
}
} // namespace

std::function<bool(qint64, QString *)> step(DataModule &dm, const Clock &clock,
                                            ReceiptPrinter::Output output)
{
    return [&dm, &clock, output = std::move(output)](qint64 sirakod, QString *error) {
        const QSqlDatabase db = dm.database();
        UnitOfWork uow(db);
        QSqlQuery row = uow.prepare(u"SELECT ILGILIKISIKOD, ACIKLAMA FROM ISLEM WHERE SIRAKOD = ?"_s);
        row.addBindValue(int(sirakod));
        if (!uow.exec(row)) {
            *error = readErrorText(uow);
            return false;
        }
        if (!row.next())
            return true;
        const QString person = row.value(0).toString();
        const QString description = row.value(1).toString();
        uow.rollback(); // only read
        Institution institution;
        if (!readInstitution(dm, &institution, error))
            return false;
        const ReceiptPrinter::Outcome outcome = ReceiptPrinter::printForRow(
            db, person, description, institution.receiptSwitch, institution.title, clock.now(),
            output, error);
        return outcome != ReceiptPrinter::Outcome::Failed;
    };
}

} // namespace CycleReceipt
