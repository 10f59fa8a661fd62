/*
 * Collects cells into rows that grow only as far as a value needs, and keeps the first problem
 * noted about a cell. A reader calls put and the note methods while it runs; take then trims the
 * table and moves it out, so it belongs at the end.
 */
#include "SheetTable.h"

using namespace Qt::StringLiterals;

// The limits are held by reference and must outlive the table.
SheetTable::SheetTable(const ImportLimits &limits)
    : m_limits(limits)
{
}

bool SheetTable::isInside(qint64 row, qint64 column) const
{
    return row >= 0 && column >= 0 && row < m_limits.rows && column < m_limits.columns;
}

void SheetTable::put(qint64 row, qint64 column, ImportCell cell)
{
    // Columns are tested before the row limit, so a value outside both is left out without
    // stopping the reading.
    if (row < 0 || column < 0 || column >= m_limits.columns)
        return;
    if (row >= m_limits.rows)
        throw TooManyRows();
    if (cell.kind == ImportCell::Kind::Empty
        || (cell.kind == ImportCell::Kind::Text && cell.text.isEmpty()))
        return;
    // A first value in row 4, counted from 0, makes five rows, the four before it empty.
    if (m_table.size() <= row)
        m_table.resize(row + 1);
    QList<ImportCell> &cells = m_table[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = std::move(cell);
}

void SheetTable::noteFormulaWithoutResult(qint64 row, qint64 column)
{
    if (m_problem.isEmpty() && isInside(row, column))
        m_problem = u"%1%2 hücresindeki formülün sonucu dosyada yok; formülleri değerlere çevirip"
                    " dosyayı yeniden kaydediniz."_s.arg(importColumnName(int(column)))
                        .arg(row + 1);
}

void SheetTable::noteErrorValue(qint64 row, qint64 column, const QString &value)
{
    if (m_problem.isEmpty() && isInside(row, column))
        m_problem = u"%1%2 hücresinde bir hata değeri var (%3); hücreyi düzeltip dosyayı yeniden"
                    " kaydediniz."_s.arg(importColumnName(int(column)))
                        .arg(row + 1)
                        .arg(value);
}

QString SheetTable::problem() const
{
    return m_problem;
}

ImportTable SheetTable::take()
{
    // Cells are trimmed before rows, since a row of blanks only then counts as empty. Empty rows
    // between filled ones stay, so row indexes still match the sheet.
    for (QList<ImportCell> &row : m_table) {
        while (!row.isEmpty() && row.constLast().kind == ImportCell::Kind::Empty)
            row.removeLast();
    }
    while (!m_table.isEmpty() && m_table.constLast().isEmpty())
        m_table.removeLast();
    return std::move(m_table);
}

QString SheetTable::notReadableText()
{
    return u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil."_s;
}

void SheetTable::fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString SheetTable::tooManyRowsText() const
{
    return u"Dosyada en çok %1 satır olabilir."_s.arg(m_limits.rows);
}
