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

// The names of `list`, empty names left out. Empty optional with the database's message in
// `error` when the read fails.
std::optional<QStringList> names(const QSqlDatabase &db, List list, QString *error = nullptr);

} // namespace DefinitionLists
