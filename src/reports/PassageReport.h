#pragma once

#include "Progress.h"
#include "TableReport.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantHash>

#include <optional>

class Clock;

// What the passage report screen (and the command line) asks for. Kind 10 reads `from` only.
struct PassageReportFilter
{
    int kind = 0;
    QDate from;
    QDate to;
    QTime timeFrom = QTime(6, 0);
    QTime timeTo = QTime(23, 59);
    QString personnelFrom; // "Personel No": checked, read by no list
    QString personnelTo;
    QString name;    // "Adı Soyadı", a LIKE pattern as typed
    QString title;   // "Ünvanı": read by no list
    QString company; // "Şirketi"
    QString department;
    QString section;
    QString group;
    QString account; // "Hesap Adı"
    QString outcome; // "Geçiş Açıklama": the lists keep allowed entries whatever it holds
    int order = 0;   // index into orderEntries(), kind 0 only
};

// The passage reports: the balance refresh, the lists of kinds 0 to 5 and the daily entry/exit
// list of kind 10, and their layouts. Widget-free, so the screen and the command line share it.
namespace PassageReport {

inline constexpr int DailyKind = 10;
bool isKind(int kind);
// The entries of "Sıralama Şekli", the first being the default.
const QStringList &orderEntries();

// A Turkish message when the filter cannot run (a "Personel No" that is not a number, a kind
// that does not exist); empty when it can.
QString checkInput(const PassageReportFilter &filter);

// Runs the report: empties DURUM, refreshes the balances or fills DURUM, and reads the rows the
// kind's layout prints. Commits what it writes. `progress` hears the refresh in percent of the
// start date's passages, and 0 every tenth of a second while the running sums are filled. On
// failure returns nothing and `error` says why.
std::optional<QList<QVariantHash>> rows(QSqlDatabase db, const PassageReportFilter &filter,
                                        const Clock &clock, QString *error,
                                        const Progress &progress = {});

// The daily entry/exit list of `date` as rows() gives it for kind 10, but read inside one
// transaction that is rolled back: DURUM, which a desk may be printing from, is left as it was.
std::optional<QList<QVariantHash>> dailyRowsUnsaved(QSqlDatabase db, QDate date, const Clock &clock,
                                                    QString *error);

// The template of `kind` (fr1-fr6, frReport4).
TableReport layout(int kind);

} // namespace PassageReport
