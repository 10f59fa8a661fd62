#pragma once

#include "DefinitionLists.h"
#include "RecordScreen.h"

class Dialogs;

// The logic of the organisational definition screens: the rows of one definition table, each
// with its number, name and description, opened on the row its kind asks for; "Kaydet" says
// "Bilgi Kayıt Edildi". A new row is written only by "Kaydet", so closing the screen drops it.
class Definitions
{
public:
    using Kind = DefinitionLists::DefinitionKind;

    Definitions(QSqlDatabase db, Dialogs &dialogs, Kind kind);
    Definitions(const Definitions &) = delete;
    Definitions &operator=(const Definitions &) = delete;

    static QString savedMessage();

    const DefinitionLists::DefinitionKindInfo &info() const { return m_info; }
    RecordScreen &records() { return m_records; }

    // Reads the rows and makes the last one current; starts a new row instead when the table is
    // empty or the kind always opens on one.
    bool open();

private:
    const DefinitionLists::DefinitionKindInfo &m_info;
    RecordScreen m_records;
};
