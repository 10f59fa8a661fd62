#pragma once

#include <QString>

#include <ibase.h>

// The client library's status vector as one line of text (Firebird's own English words).
QString firebirdStatusText(const ISC_STATUS *status);
