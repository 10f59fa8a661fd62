#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

// The names the pick lists offer: accounts and the four organisational definitions. Persons and
// allowances store the name itself, so a list is only names.
namespace DefinitionLists {

enum class List {
    Accounts,    // OGUNTANIM.OGUNADI, table order
    Companies,   // SIRKETTANIM.ADI, by name
    Departments, // DEPARTMANTANIM.ADI, by name
    Sections,    // BOLUMTANIM.ADI, by name
    Groups,      // GRUPTANIM.GRUPAD, table order
};

// The four organisational definition screens (company, department, section, group) are one
// design; this is what each one is.
enum class DefinitionKind { Company, Department, Section, Group };

struct DefinitionKindInfo
{
    QString caption; // the window's caption
    QString title;   // its title strip and page
    QString table;
    QString nameColumn;
    int nameLength;      // the name column's length in characters
    int noteLength;      // ACIKLAMA's length in characters
    QString listCaption; // the list's header over the name
    QString listOrder;   // the list's ORDER BY
    bool alwaysNew;      // opens on a new row even when rows exist, else on the last row
    List pickList;       // the register's pick list that offers these names
};

const DefinitionKindInfo &info(DefinitionKind kind);

// The names of `list`, empty names left out. Empty optional with the database's message in
// `error` when the read fails.
std::optional<QStringList> names(const QSqlDatabase &db, List list, QString *error = nullptr);

} // namespace DefinitionLists
