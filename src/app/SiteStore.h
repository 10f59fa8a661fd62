#pragma once

#include "SiteFile.h"

#include <QSqlDatabase>

// The site file against the database: applying it in one transaction, and reading today's
// set-up back into the same form.
namespace SiteStore {

// What applying did to one section's rows.
struct SectionReport
{
    QString label;
    int added = 0;
    int changed = 0;
    int same = 0;
};

struct Report
{
    QStringList lines; // one per added or changed row: "Eklendi: Terminal 1", "Değişti: …"
    QList<SectionReport> sections;
    bool changedAnything() const;
};

// Checks the whole site against the database (every text against its column's length, the
// accounts the allowances name, rows the database holds twice), then writes it in one
// transaction and commits. Rows of the database the file does not name are left as they are,
// and so is a column whose key a row of the file leaves out. False with every fault in `errors`
// (each with its JSON path) and nothing written.
bool apply(const QSqlDatabase &db, const SiteFile::Site &site, Report *report, QStringList *errors);

// Today's set-up: the first institution, every terminal, account, definition and person with a
// number, and the persons' allowances. A row the format cannot carry (a person without a
// number, a second row of one key) is left out and named in `warnings`. Empty optional with the
// database's message in `errors` when the read fails or there is no institution.
std::optional<SiteFile::Site> read(const QSqlDatabase &db, QStringList *warnings,
                                   QStringList *errors);

} // namespace SiteStore
