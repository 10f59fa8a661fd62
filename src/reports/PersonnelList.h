#pragma once

#include "TableReport.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <optional>

// What the personnel list screen (and the command line) asks for.
struct PersonnelListFilter
{
    int kind = 1;
    QString numberFrom; // "Parmak Kart No": the range applies when both ends are filled
    QString numberTo;
    QString firstName; // "Adı", a LIKE pattern as typed
    QString lastName;  // "Soyadı", the same
    QString title;     // "Ünvanı": read by no list
    QString company;
    QString department;
    QString section;
    QString group;
    int order = 0; // index into orderEntries(), kinds 1 and 2 only
};

// The personnel lists over the register: plain, telephone, and grouped by company, department,
// section or group. Nothing is written.
namespace PersonnelList {

bool isKind(int kind);
const QStringList &orderEntries();

// A Turkish message when the filter cannot run; empty when it can.
QString checkInput(const PersonnelListFilter &filter);

// The persons the kind's layout prints, in print order. On failure nothing, and `error` says why.
std::optional<QList<QVariantHash>> rows(QSqlDatabase db, const PersonnelListFilter &filter,
                                        QString *error);

// The template of `kind` (fr1-fr6).
TableReport layout(int kind);

} // namespace PersonnelList
