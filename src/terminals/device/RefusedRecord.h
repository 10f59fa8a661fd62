#pragma once

#include <QString>

// A passage record a terminal sent that cannot be read as one (not an object, a field missing,
// of the wrong kind or beyond 32 bits). It is handed on as it came, so that it can be set aside
// whole instead of blocking the records after it.
struct RefusedRecord
{
    QString text;   // the record as compact JSON
    QString reason; // Turkish
};
