/*
 * Reads the data of one person by number, adds the institution's heading and shows the result
 * modally in the print preview. Failed reads and an unknown number end in different messages.
 */
#include "PersonDataReportPreview.h"

#include "DataModule.h"
#include "Dialogs.h"
#include "InstitutionHeading.h"
#include "PersonDataReport.h"
#include "ReportPreview.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace PersonDataReportPreview {

bool show(DataModule &dm, Dialogs &dialogs, QDate today, const QVariant &sira, QWidget *parent)
{
    // A fractional value is rounded to the nearest whole number, and one that cannot be read as a
    // number becomes 0.
    const qint64 number = std::llround(sira.toDouble());
    QString error;
    const auto rows = PersonDataReport::rows(dm.database(), number, &error);
    const auto heading = rows
                             ? institutionHeading(dm.database(), dm.session().activeInstitutionCode,
                                                  today, &error)
                             : std::nullopt;
    if (!heading) {
        dialogs.message(Dialogs::Icon::Critical, PersonDataReport::caption(), error);
        return false;
    }
    // Checked separately because the preview returns false without any message when a report is
    // empty.
    if (rows->isEmpty()) {
        dialogs.message(Dialogs::Icon::Warning, PersonDataReport::caption(),
                        u"%1 sıra numaralı personel kayıtlı değil."_s.arg(number));
        return false;
    }
    return ReportPreview::showReport(ReportPreview::prepare(PersonDataReport::layout(number),
                                                            *heading, *rows, parent),
                                     dialogs, parent);
}

} // namespace PersonDataReportPreview
