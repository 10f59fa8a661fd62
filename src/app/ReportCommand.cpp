#include "ReportCommand.h"

#include "Clock.h"
#include "DataModule.h"
#include "DisplayFormats.h"
#include "InstitutionHeading.h"
#include "PassageReport.h"
#include "PersonDataReport.h"
#include "PersonnelList.h"
#include "ReportExport.h"

#include <QDir>
#include <QStringList>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// The filter may be used only while `error` is empty; after an early return its later fields still
// hold their defaults.
struct Parsed
{
    PassageReportFilter filter;
    QString error;
};

// The output file's name, or an error when it is missing or of no known format.
QString outputError(const QString &output)
{
    if (output.isEmpty())
        return u"Raporun yazılacağı dosya verilmedi (--output DOSYA)."_s;
    if (!ReportExport::formatOf(output))
        return u"Bu dosya türüne rapor yazılamaz: \"%1\" (.pdf, .xlsx, .csv, .html, .rtf, "
               ".bmp, .jpg)."_s.arg(output);
    return {};
}

// "--order N": the N-th entry of `entries`, from 1; 0 (the first) when not given.
int orderOption(const QString &text, const QStringList &entries, QString *error)
{
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    if ((!isNumber || n < 1 || n > entries.size()) && error->isEmpty())
        *error = u"Sıralama Şekli 1 ile %1 arasında bir sayı olmalıdır: \"%2\"."_s
                     .arg(entries.size())
                     .arg(text);
    // Entries are numbered from 1 for the user but from 0 in the list, so "3" becomes 2. Input
    // such as "0" gives -1, but an error is set by then and the commands stop before using it.
    return n - 1;
}

QDate dateOption(const QString &text, QDate fallback, QString *error)
{
    if (text.isEmpty())
        return fallback;
    const QDate date = QDate::fromString(text, DisplayFormats::dateFormat());
    if (!date.isValid() && error->isEmpty())
        *error = u"Tarih gg.aa.yyyy biçiminde olmalıdır: \"%1\"."_s.arg(text);
    return date;
}

QTime timeOption(const QString &text, QTime fallback, QString *error)
{
    if (text.isEmpty())
        return fallback;
    const QTime time = QTime::fromString(text, DisplayFormats::minutesFormat());
    if (!time.isValid() && error->isEmpty())
        *error = u"Saat ss:dd biçiminde olmalıdır: \"%1\"."_s.arg(text);
    return time;
}

Parsed parse(const ReportCommand::OptionValue &option, QDate today)
{
    Parsed p;
    PassageReportFilter &f = p.filter;
    bool isNumber = false;
    // toInt() gives 0 for text that is no number, and 0 is itself a report kind, so without
    // `isNumber` a mistyped kind would run report 0.
    f.kind = option(u"report"_s).toInt(&isNumber);
    if (!isNumber || !PassageReport::isKind(f.kind)) {
        p.error = u"Böyle bir geçiş raporu yok: \"%1\" (0-5 ya da 10)."_s.arg(option(u"report"_s));
        return p;
    }
    if (p.error = outputError(option(u"output"_s)); !p.error.isEmpty())
        return p;
    // The daily report takes a single day: --date wins, --from stands in for it, and with neither
    // the day is today. `to` keeps its default.
    if (f.kind == PassageReport::DailyKind) {
        const QString single = option(u"date"_s).isEmpty() ? option(u"from"_s) : option(u"date"_s);
        f.from = dateOption(single, today, &p.error);
    } else {
        // An end left out means today, so --from alone gives the span from that day up to today.
        f.from = dateOption(option(u"from"_s), today, &p.error);
        f.to = dateOption(option(u"to"_s), today, &p.error);
    }
    // The filter's own default is passed as the fallback, so leaving the option out keeps that
    // default.
    f.timeFrom = timeOption(option(u"time-from"_s), f.timeFrom, &p.error);
    f.timeTo = timeOption(option(u"time-to"_s), f.timeTo, &p.error);
    f.name = option(u"name"_s);
    f.company = option(u"company"_s);
    f.department = option(u"department"_s);
    f.section = option(u"section"_s);
    f.group = option(u"group"_s);
    f.account = option(u"account"_s);
    f.order = orderOption(option(u"order"_s), PassageReport::orderEntries(), &p.error);
    return p;
}

struct ParsedList
{
    PersonnelListFilter filter;
    QString error;
};

// Works like parse(), with one more check of the whole filter at the end.
ParsedList parseList(const ReportCommand::OptionValue &option)
{
    ParsedList p;
    PersonnelListFilter &f = p.filter;
    bool isNumber = false;
    f.kind = option(u"list"_s).toInt(&isNumber);
    if (!isNumber || !PersonnelList::isKind(f.kind)) {
        p.error = u"Böyle bir personel listesi yok: \"%1\" (1-6)."_s.arg(option(u"list"_s));
        return p;
    }
    if (p.error = outputError(option(u"output"_s)); !p.error.isEmpty())
        return p;
    f.numberFrom = option(u"number-from"_s);
    f.numberTo = option(u"number-to"_s);
    f.firstName = option(u"first-name"_s);
    f.lastName = option(u"last-name"_s);
    f.company = option(u"company"_s);
    f.department = option(u"department"_s);
    f.section = option(u"section"_s);
    f.group = option(u"group"_s);
    f.order = orderOption(option(u"order"_s), PersonnelList::orderEntries(), &p.error);
    // Run only while there is no error, since the assignment would otherwise replace an earlier
    // message about --order.
    if (p.error.isEmpty())
        p.error = PersonnelList::checkInput(f);
    return p;
}

// Lays `rows` out under `heading` and writes them to the output file.
int write(const TableReport &layout, const ReportHeading &heading, const QList<QVariantHash> &rows,
          const QString &output, QTextStream &out, QTextStream &err)
{
    // Tested before the file is touched, so a file already at that path stays as it was when
    // nothing matches.
    if (rows.isEmpty()) {
        err << u"Raporda gösterilecek kayıt yok; dosya yazılmadı."_s << Qt::endl;
        return ReportCommand::NoRows;
    }
    QString error;
    // A failed write shares BadInput with wrong options; the message on `err` tells them apart.
    if (!ReportExport::writeFile(layout.prepare(heading, rows), output, &error)) {
        err << error << Qt::endl;
        return ReportCommand::BadInput;
    }
    out << u"Rapor yazıldı: %1 (%2 satır)"_s.arg(QDir::toNativeSeparators(output)).arg(rows.size())
        << Qt::endl;
    return ReportCommand::Written;
}

} // namespace

namespace ReportCommand {

// StartUp::modes() registers these names for --report, so an option that parse() starts to read
// must be added here too. The list is built once and lives until the program ends, which keeps the
// returned reference valid.
const QStringList &optionNames()
{
    static const QStringList names = {u"output"_s,  u"institution"_s, u"from"_s,    u"to"_s,
                                      u"date"_s,    u"time-from"_s,   u"time-to"_s, u"name"_s,
                                      u"company"_s, u"department"_s,  u"section"_s, u"group"_s,
                                      u"account"_s, u"order"_s};
    return names;
}

// The same for --list and parseList().
const QStringList &listOptionNames()
{
    static const QStringList names = {u"output"_s,    u"institution"_s, u"number-from"_s,
                                      u"number-to"_s, u"first-name"_s,  u"last-name"_s,
                                      u"company"_s,   u"department"_s,  u"section"_s,
                                      u"group"_s,     u"order"_s};
    return names;
}

const QStringList &personOptionNames()
{
    static const QStringList names = {u"output"_s, u"institution"_s};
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
    const auto heading = institutionHeading(dm.database(), option(u"institution"_s), clock.today(),
                                            &error);
    // Without a heading no rows are read and `error` keeps the heading's message. Filled `rows`
    // therefore mean that `heading` is filled too, which the dereference below relies on.
    const auto rows = heading ? PassageReport::rows(dm.database(), parsed.filter, clock, &error)
                              : std::nullopt;
    // Only a failure ends here. A successful read that found nothing goes on to write(), which
    // answers NoRows.
    if (!rows) {
        err << error << Qt::endl;
        return BadInput;
    }
    return write(PassageReport::layout(parsed.filter.kind), *heading, *rows, option(u"output"_s),
                 out, err);
}

// Takes a plain date where run() takes a clock, because the day is needed only for the heading.
int runList(DataModule &dm, const OptionValue &option, QDate today, QTextStream &out,
            QTextStream &err)
{
    const ParsedList parsed = parseList(option);
    if (!parsed.error.isEmpty()) {
        err << parsed.error << Qt::endl;
        return BadInput;
    }
    QString error;
    const auto heading = institutionHeading(dm.database(), option(u"institution"_s), today, &error);
    const auto rows = heading ? PersonnelList::rows(dm.database(), parsed.filter, &error)
                              : std::nullopt;
    if (!rows) {
        err << error << Qt::endl;
        return BadInput;
    }
    return write(PersonnelList::layout(parsed.filter.kind), *heading, *rows, option(u"output"_s),
                 out, err);
}

int runPersonReport(DataModule &dm, const OptionValue &option, QDate today, QTextStream &out,
                    QTextStream &err)
{
    const QString typed = option(u"person-report"_s).trimmed();
    bool isNumber = false;
    const qint64 sira = typed.toLongLong(&isNumber);
    if (!isNumber || sira <= 0) {
        err << u"Personel sıra numarası pozitif bir tam sayı olmalıdır: \"%1\"."_s.arg(typed)
            << Qt::endl;
        return BadInput;
    }
    if (const QString bad = outputError(option(u"output"_s)); !bad.isEmpty()) {
        err << bad << Qt::endl;
        return BadInput;
    }
    QString error;
    const auto heading = institutionHeading(dm.database(), option(u"institution"_s), today, &error);
    const auto rows = heading ? PersonDataReport::rows(dm.database(), sira, &error) : std::nullopt;
    if (!rows) {
        err << error << Qt::endl;
        return BadInput;
    }
    if (rows->isEmpty()) {
        err << u"%1 sıra numaralı personel yok; dosya yazılmadı."_s.arg(sira) << Qt::endl;
        return NoRows;
    }
    return write(PersonDataReport::layout(sira), *heading, *rows, option(u"output"_s), out, err);
}

} // namespace ReportCommand
