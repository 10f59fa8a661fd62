// libFuzzer target: the spreadsheet import's reader (.xlsx and .ods, unpacked by liborcus, behind our
// bounds on the archive and the rows). Any bytes: no crash, either a table within the limits or
// a Turkish message, never both and never neither.

#include "SpreadsheetReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImportLimits limits;
    QString error;
    const auto table = SpreadsheetReader::read(QByteArrayView(reinterpret_cast<const char *>(data),
                                                              qsizetype(size)),
                                               limits, &error);
    if (table.has_value() == !error.isEmpty())
        std::abort();
    return 0;
}
