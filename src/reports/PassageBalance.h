#pragma once

#include "Progress.h"

#include <QDate>

class UnitOfWork;

// The balance columns of the passage log: for every row of a date range HARCANAN is all the
// person's passages priced, YUKLENEN all the money loaded for them and KALAN the difference.
namespace PassageBalance {

// Works out each person's two sums once and writes them to all of the person's rows in
// [from, to]. `progress` hears the rows written so far (with no total). False when a statement
// failed; the unit then holds the error.
bool refresh(UnitOfWork &unit, QDate from, QDate to, const Progress &progress = {});

} // namespace PassageBalance
