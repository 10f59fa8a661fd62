#pragma once

#include <QDate>
#include <QTime>

class UnitOfWork;

// The daily entry/exit list: one DURUM row for each entry of the day, paired with the first exit
// at or after it.
namespace DailyPassageList {

// Fills DURUM for `date`; an entry without an exit is measured up to `now` (the time of day).
// False when a statement failed; the unit then holds the error.
bool fill(UnitOfWork &unit, QDate date, QTime now);

} // namespace DailyPassageList
