/*
 * Ties the list and definition enums to fixed SQL and column descriptions, and reads the names a
 * list offers. names() takes its statement from sqlOf() and runs it in a UnitOfWork of its own.
 * info() describes a definition table for the screens that edit it, and `pickList` in that
 * description leads back to the list names() can read. Accounts has a statement here but no
 * definition kind.
 */
#include "DefinitionLists.h"

#include "UnitOfWork.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace DefinitionLists {

namespace {
// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new list without a statement. The return after it is reached only by a value outside the enum.
QString sqlOf(List list)
{
    switch (list) {
    case List::Accounts:
        return u"SELECT OGUNADI FROM OGUNTANIM"_s;
    case List::Companies:
        return u"SELECT ADI FROM SIRKETTANIM ORDER BY ADI"_s;
    case List::Departments:
        return u"SELECT ADI FROM DEPARTMANTANIM ORDER BY ADI"_s;
    case List::Sections:
        return u"SELECT ADI FROM BOLUMTANIM ORDER BY ADI"_s;
    case List::Groups:
        return u"SELECT GRUPAD FROM GRUPTANIM"_s;
    }
    return QString();
}
} // namespace

// All four descriptions are built on the first call, whichever kind is asked for, and live until
// the program ends. Callers may therefore keep the reference, as Definitions does in a member and
// in its hooks. SIRA in the company order settles the order of rows with equal names.
const DefinitionKindInfo &info(DefinitionKind kind)
{
    // "Table order" is the order rows were added in, which their numbers follow.
    static const DefinitionKindInfo company{.caption = u"Şirket Tanım"_s,
                                            .title = u"Şirket Tanım"_s,
                                            .table = u"SIRKETTANIM"_s,
                                            .nameColumn = u"ADI"_s,
                                            .nameLength = 70,
                                            .noteLength = 120,
                                            .listCaption = u"Şirket Adı"_s,
                                            .listOrder = u"ADI, SIRA"_s,
                                            .alwaysNew = false,
                                            .pickList = List::Companies};
    static const DefinitionKindInfo department{.caption = u"Departman Tanım"_s,
                                               .title = u"Departman Tanım"_s,
                                               .table = u"DEPARTMANTANIM"_s,
                                               .nameColumn = u"ADI"_s,
                                               .nameLength = 80,
                                               .noteLength = 140,
                                               .listCaption = u"Departman Tanım"_s,
                                               .listOrder = u"SIRA"_s,
                                               .alwaysNew = false,
                                               .pickList = List::Departments};
    static const DefinitionKindInfo section{.caption = u"Bölüm Tanımı"_s,
                                            .title = u"Bölüm Tanım"_s,
                                            .table = u"BOLUMTANIM"_s,
                                            .nameColumn = u"ADI"_s,
                                            .nameLength = 80,
                                            .noteLength = 140,
                                            .listCaption = u"Bölüm Adı"_s,
                                            .listOrder = u"SIRA"_s,
                                            .alwaysNew = false,
                                            .pickList = List::Sections};
    // The name column is GRUPAD here and ADI in the other three, so code that builds statements or
    // reads values has to go through `nameColumn`.
    static const DefinitionKindInfo group{.caption = u"Grup Tanım"_s,
                                          .title = u"Grup Tanım"_s,
                                          .table = u"GRUPTANIM"_s,
                                          .nameColumn = u"GRUPAD"_s,
                                          .nameLength = 80,
                                          .noteLength = 90,
                                          .listCaption = u"Grup Adı"_s,
                                          .listOrder = u"SIRA"_s,
                                          .alwaysNew = true,
                                          .pickList = List::Groups};
    switch (kind) {
    case DefinitionKind::Company:
        return company;
    case DefinitionKind::Department:
        return department;
    case DefinitionKind::Section:
        return section;
    // Group leaves the switch and is returned below it, so every path returns a valid reference.
    case DefinitionKind::Group:
        break;
    }
    return group;
}

// A table without names gives an empty list, while a failed read gives an empty optional; callers
// must test the optional before taking an empty list for an answer.
std::optional<QStringList> names(const QSqlDatabase &db, List list, QString *error)
{
    UnitOfWork uow(db);
    QSqlQuery query = uow.prepare(sqlOf(list));
    // The rows are read once from first to last, so the driver need not keep earlier ones. This
    // has to be set before the query is executed.
    query.setForwardOnly(true);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return std::nullopt;
    }
    QStringList result;
    while (query.next()) {
        const QString name = query.value(0).toString();
        // A NULL name becomes an empty string in toString() and is left out as well. Equal names
        // are kept, each as its own entry.
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

} // namespace DefinitionLists
