#pragma once

#include "ImportTable.h"

#include <optional>
#include <utility>

// The first sheet of a spreadsheet file as its reader finds the cells, held within the limits:
// a value in a row past the limit stops the reading (a sheet of a million rows is never held),
// a column past the limit is left out, an empty text is no value.
class SheetTable
{
public:
    // What a reader throws when the file is not a spreadsheet it can read.
    struct NotReadable
    {};

    explicit SheetTable(const ImportLimits &limits);

    // Runs a reader of the file over this table. False with a Turkish message in `error` when
    // it threw NotReadable or put a value in a row past the limit.
    template<typename Read>
    bool read(Read reader, QString *error)
    {
        try {
            reader();
            return true;
        } catch (const NotReadable &) {
            fail(error, notReadableText());
        } catch (const TooManyRows &) {
            fail(error, tooManyRowsText());
        }
        return false;
    }

    // Throws when `row` lies past the limit of rows.
    void put(qint64 row, qint64 column, ImportCell cell);
    bool isInside(qint64 row, qint64 column) const;

    // The first cell whose formula has no saved result, or whose value is an error, if any.
    void noteFormulaWithoutResult(qint64 row, qint64 column);
    void noteErrorValue(qint64 row, qint64 column, const QString &value);

    // The Turkish message of the first cell noted, empty when none was.
    QString problem() const;
    // The table without its trailing empty cells and rows.
    ImportTable take();

    QString tooManyRowsText() const;
    static QString notReadableText();

private:
    struct TooManyRows
    {};
    static void fail(QString *error, const QString &text);

    const ImportLimits &m_limits;
    ImportTable m_table;
    QString m_problem;
};
