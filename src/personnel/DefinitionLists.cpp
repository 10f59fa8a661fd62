#include "DefinitionLists.h"

#include "UnitOfWork.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace DefinitionLists {

namespace {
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

const DefinitionKindInfo &info(DefinitionKind kind)
{
    // "Table order" is the order rows were added in, which their numbers follow.
    static const DefinitionKindInfo company{
        u"Şirket Tanım"_s, u"Şirket Tanım"_s, u"SIRKETTANIM"_s, u"ADI"_s, 70, 120,
        u"Şirket Adı"_s,   u"ADI, SIRA"_s,    false,          List::Companies};
    static const DefinitionKindInfo department{
        u"Departman Tanım"_s, u"Departman Tanım"_s, u"DEPARTMANTANIM"_s, u"ADI"_s, 80, 140,
        u"Departman Tanım"_s, u"SIRA"_s,            false,               List::Departments};
    static const DefinitionKindInfo section{
        u"Bölüm Tanımı"_s, u"Bölüm Tanım"_s, u"BOLUMTANIM"_s, u"ADI"_s, 80, 140,
        u"Bölüm Adı"_s,    u"SIRA"_s,        false,           List::Sections};
    static const DefinitionKindInfo group{
        u"Grup Tanım"_s, u"Grup Tanım"_s, u"GRUPTANIM"_s, u"GRUPAD"_s, 80, 90,
        u"Grup Adı"_s,   u"SIRA"_s,       true,           List::Groups};
    switch (kind) {
    case DefinitionKind::Company:
        return company;
    case DefinitionKind::Department:
        return department;
    case DefinitionKind::Section:
        return section;
    case DefinitionKind::Group:
        break;
    }
    return group;
}

std::optional<QStringList> names(const QSqlDatabase &db, List list, QString *error)
{
    UnitOfWork uow(db);
    QSqlQuery query = uow.prepare(sqlOf(list));
    query.setForwardOnly(true);
    if (!uow.exec(query)) {
        if (error)
            *error = uow.errorText();
        return std::nullopt;
    }
    QStringList result;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

} // namespace DefinitionLists
