#include "CycleReceipt.h"

#include "Clock.h"
#include "DbRules.h"
#include "ReceiptPrinter.h"
#include "DataModule.h"
#include "UnitOfWork.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace CycleReceipt {

std::function<bool(qint64, QString *)> step(DataModule &dm, const Clock &clock,
                                            ReceiptPrinter::Output output)
{
    return [&dm, &clock, output = std::move(output)](qint64 sirakod, QString *error) {
        const QSqlDatabase db = dm.database();
        UnitOfWork uow(db);
        QSqlQuery row = uow.prepare(u"SELECT I.ILGILIKISIKOD, I.ACIKLAMA, K.FAIZTIPI, K.UNVANI"
                                    " FROM ISLEM I LEFT JOIN KOOPERATIF K ON K.BLGLKODU = ?"
                                    " WHERE I.SIRAKOD = ?"_s);
        bool ok = false;
        const double code = dm.session().activeInstitutionCode.toDouble(&ok);
        row.addBindValue(ok ? QVariant(code) : QVariant(QMetaType::fromType<double>()));
        row.addBindValue(int(sirakod));
        if (!uow.exec(row)) {
            *error = u"Fiş bilgileri okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(uow.errorText());
            return false;
        }
        if (!row.next())
            return true;
        const QString person = row.value(0).toString();
        const QString description = row.value(1).toString();
        const QVariant receiptSwitch = row.value(2);
        const QString title = row.value(3).toString();
        const ReceiptPrinter::Outcome outcome = ReceiptPrinter::printForRow(
            db, person, description, receiptSwitch, title, clock.now(), output, error);
        return outcome != ReceiptPrinter::Outcome::Failed;
    };
}

} // namespace CycleReceipt
