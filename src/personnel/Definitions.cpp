#include "Definitions.h"

#include "Dialogs.h"
#include "TypedValues.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
RecordScreen::Definition definitionOf(const DefinitionLists::DefinitionKindInfo &info)
{
    RecordScreen::Definition d;
    d.caption = info.caption;
    d.table = info.table;
    d.keyColumn = u"SIRA"_s;
    d.columns = {u"SIRA"_s, info.nameColumn, u"ACIKLAMA"_s};
    d.orderBy = info.listOrder;
    d.showNewKey = true;
    d.largestKey = std::numeric_limits<int>::max();
    return d;
}

RecordScreen::Hooks hooksOf(const DefinitionLists::DefinitionKindInfo &info, Dialogs &dialogs)
{
    RecordScreen::Hooks h;
    h.check = [&info](const QVariantMap &values) {
        QString problem = TypedValues::lengthProblem(u"Adı"_s, values.value(info.nameColumn),
                                                     info.nameLength);
        if (problem.isEmpty())
            problem = TypedValues::lengthProblem(u"Açıklama"_s, values.value(u"ACIKLAMA"_s),
                                                 info.noteLength);
        return problem;
    };
    h.afterSave = [&info, &dialogs](const QVariantMap &) {
        dialogs.messageWithYes(Dialogs::Icon::Information, info.caption,
                               Definitions::savedMessage());
    };
    return h;
}
} // namespace

Definitions::Definitions(QSqlDatabase db, Dialogs &dialogs, Kind kind)
    : m_info(DefinitionLists::info(kind))
    , m_records(std::move(db), dialogs, definitionOf(m_info), hooksOf(m_info, dialogs))
{
}

QString Definitions::savedMessage()
{
    return u"Bilgi Kayıt Edildi"_s;
}

bool Definitions::open()
{
    // Stopping here keeps a failed read from being taken for an empty table, which would start a
    // new row.
    if (!m_records.reload())
        return false;
    if (m_info.alwaysNew || m_records.count() == 0)
        return m_records.addNew();
    return m_records.last();
}
