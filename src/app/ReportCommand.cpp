#include "ReportCommand.h"

#include "Clock.h"
#include "DataModule.h"
#include "PassageReport.h"
#include "ReportExport.h"

#include <QDir>
#include <QStringList>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

struct Parsed
{
    PassageReportFilter filter;
    QString output;
    QString institution;
    QString error;
};

QDate dateOption(const QString &text, QDate fallback, QString *error)
{
    if (text.isEmpty())
        return fallback;
    const QDate date = QDate::fromString(text, u"dd.MM.yyyy"_s);
    if (!date.isValid() && error->isEmpty())
        *error = u"Tarih gg.aa.yyyy biçiminde olmalıdır: \"%1\"."_s.arg(text);
    return date;
}

QTime timeOption(const QString &text, QTime fallback, QString *error)
{
    if (text.isEmpty())
        return fallback;
    const QTime time = QTime::fromString(text, u"HH:mm"_s);
    if (!time.isValid() && error->isEmpty())
        *error = u"Saat ss:dd biçiminde olmalıdır: \"%1\"."_s.arg(text);
    return time;
}

Parsed parse(const ReportCommand::OptionValue &option, QDate today)
{
    Parsed p;
    PassageReportFilter &f = p.filter;
    bool isNumber = false;
    f.kind = option(u"report"_s).toInt(&isNumber);
    if (!isNumber || !PassageReport::isKind(f.kind)) {
        p.error = u"Böyle bir geçiş raporu yok: \"%1\" (0-5 ya da 10)."_s.arg(option(u"report"_s));
        return p;
    }
    p.output = option(u"output"_s);
    if (p.output.isEmpty()) {
        p.error = u"Raporun yazılacağı dosya verilmedi (--output DOSYA)."_s;
        return p;
    }
    if (!ReportExport::formatOf(p.output)) {
        p.error = u"Bu dosya türüne rapor yazılamaz: \"%1\" (.pdf, .xlsx, .csv, .html, .rtf, "
                  ".bmp, .jpg)."_s.arg(p.output);
        return p;
    }
    p.institution = option(u"institution"_s);
    if (f.kind == PassageReport::DailyKind) {
        const QString single = option(u"date"_s).isEmpty() ? option(u"from"_s) : option(u"date"_s);
        f.from = dateOption(single, today, &p.error);
    } else {
        f.from = dateOption(option(u"from"_s), today, &p.error);
        f.to = dateOption(option(u"to"_s), today, &p.error);
    }
    f.timeFrom = timeOption(option(u"time-from"_s), f.timeFrom, &p.error);
    f.timeTo = timeOption(option(u"time-to"_s), f.timeTo, &p.error);
    f.name = option(u"name"_s);
    f.company = option(u"company"_s);
    f.department = option(u"department"_s);
    f.section = option(u"section"_s);
    f.group = option(u"group"_s);
    f.account = option(u"account"_s);
    const QString order = option(u"order"_s);
    if (!order.isEmpty()) {
        const int n = order.toInt(&isNumber);
        const int entries = int(PassageReport::orderEntries().size());
        if ((!isNumber || n < 1 || n > entries) && p.error.isEmpty())
            p.error = u"Sıralama Şekli 1 ile %1 arasında bir sayı olmalıdır: \"%2\"."_s.arg(entries)
                          .arg(order);
        f.order = n - 1;
    }
    return p;
}

} // namespace

namespace ReportCommand {

const QStringList &optionNames()
{
    static const QStringList names = {
        u"output"_s, u"institution"_s, u"from"_s,       u"to"_s,         u"date"_s,
        u"time-from"_s, u"time-to"_s, u"name"_s,      u"company"_s,    u"department"_s,
        u"section"_s, u"group"_s,     u"account"_s,   u"order"_s};
    return names;
}

int run(DataModule &dm, const OptionValue &option, const Clock &clock, QTextStream &out,
        QTextStream &err)
{
    const Parsed parsed = parse(option, clock.today());
    if (!parsed.error.isEmpty()) {
        err << parsed.error << Qt::endl;
        return BadInput;
    }
    QString error;
    // The heading first: an unknown institution must not leave a refreshed log behind.
    const auto heading = PassageReport::heading(dm.database(), parsed.institution, clock.today(),
                                                &error);
    const auto rows = heading ? PassageReport::rows(dm.database(), parsed.filter, clock, &error)
                              : std::nullopt;
    if (!rows) {
        err << error << Qt::endl;
        return BadInput;
    }
    if (rows->isEmpty()) {
        err << u"Raporda gösterilecek kayıt yok; dosya yazılmadı."_s << Qt::endl;
        return NoRows;
    }
    const PreparedReport report = PassageReport::layout(parsed.filter.kind).prepare(*heading, *rows);
    if (!ReportExport::writeFile(report, parsed.output, &error)) {
        err << error << Qt::endl;
        return BadInput;
    }
    out << u"Rapor yazıldı: %1 (%2 satır)"_s.arg(QDir::toNativeSeparators(parsed.output))
               .arg(rows->size())
        << Qt::endl;
    return Written;
}

} // namespace ReportCommand
