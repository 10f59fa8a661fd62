#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The boxes of the two import screens. Line n of every box belongs to the n-th person.
enum class ImportBox {
    CardNo, // "Parmak İzi / Kart No": the terminal user number
    FirstName,
    LastName,
    Company,
    Department,
    Section,
    IdentityNo,
    Group,
    MobilePhone,
    Email,
    StartDate,
    EndDate,
    CardSerial,     // the card written to the terminals
    RegistrationNo, // "Personel Sicil No"
};

enum class ImportKind {
    PersonnelAndCards, // "Aktarım Modülü": five columns, departments, cards
    Spreadsheet,       // "Data Alma Modülü": thirteen boxes
};

struct ImportBoxSpec
{
    ImportBox box;
    QString caption; // the box's label, and the header caption a file's column may carry
    QString key;     // names the box in object names and settings keys
};

using ImportColumns = QHash<ImportBox, QStringList>;

namespace ImportBoxes {

// The boxes of a screen, in the screen's order.
const QList<ImportBoxSpec> &of(ImportKind kind);
QString caption(ImportKind kind, ImportBox box);
// The settings group of a kind's remembered file columns.
QString keyOf(ImportKind kind);

} // namespace ImportBoxes
