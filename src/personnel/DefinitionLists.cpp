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
