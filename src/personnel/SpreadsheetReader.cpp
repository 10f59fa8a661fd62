/*
 * Turns the bytes of an .xlsx or .ods file into a table of cells by letting an orcus filter call
 * back into the classes here. read() checks the file size and the archive's declared sizes, then
 * gives a Factory to the filter for the detected format, which delivers strings, styles and cells
 * through it. The sheets share the Factory's strings and styles, and only the first sheet stores
 * what it receives. Dates stored as numbers are recognised through the styles, so take() must wait
 * until the stream has been read. Exceptions end the reading and become messages in read().
 */
#include "SpreadsheetReader.h"

#include "ZipLimits.h"

#include <orcus/format_detection.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <QHash>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
namespace ss = orcus::spreadsheet;

namespace {

// A type of its own, so that read() can tell a sheet with too many rows from other errors and name
// the limit in its message. Its handler must stay ahead of the one for std::exception, which would
// catch it as well.
struct TooManyRows : std::exception
{};

// The length is passed along because a view need not end in a null byte; the result is a copy that
// no longer depends on the view's buffer.
QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The shared strings of an .xlsx; rich text is kept as its plain text.
class Strings : public ss::iface::import_shared_strings
{
public:
    QString at(size_t index) const
    {
        // An index outside the table gives an empty text, which Sheet::put() drops, so the cell
        // stays empty.
        return index < m_strings.size() ? m_strings.at(index) : QString();
    }
    // Equal texts get separate entries here: cells name a string by its position, and merging two
    // would shift the index of those after them. The text does not enter m_index, so add() finds
    // only what came through add() itself.
    size_t append(std::string_view s) override
    {
        m_strings.push_back(fromView(s));
        return m_strings.size() - 1;
    }
    // Gives a text added before its earlier index: "A", "B", "A" on an empty table return 0, 1, 0.
    size_t add(std::string_view s) override
    {
        const QString text = fromView(s);
        const auto found = m_index.constFind(text);
        if (found != m_index.constEnd())
            return *found;
        m_index.insert(text, append(s));
        return m_strings.size() - 1;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override
    {
    }
    // The pieces of one rich text gather in m_segments until commit_segments() stores them as a
    // single string: "Ad" and "ı" become "Adı".
    void append_segment(std::string_view s) override { m_segments += fromView(s); }
    size_t commit_segments() override
    {
        // The exchange also empties the buffer; otherwise the next rich text would begin with this
        // one.
        m_strings.push_back(std::exchange(m_segments, QString()));
        return m_strings.size() - 1;
    }

private:
    std::vector<QString> m_strings;
    QHash<QString, size_t> m_index;
    QString m_segments;
};

// Only what tells a date cell of an .xlsx from a number: each cell format's number format.
class Styles : public ss::iface::import_styles
{
public:
    // Goes from the cell format to its number format id, and from there to the code. A code
    // defined in the file wins over the built-in ranges: id 14 redefined as "0.00" is no date. An
    // unknown cell format counts as no date.
    bool isDateFormat(size_t xf) const
    {
        if (xf >= m_xfNumberFormats.size())
            return false;
        const size_t id = m_xfNumberFormats.at(xf);
        const auto code = m_codes.constFind(id);
        if (code == m_codes.constEnd())
            return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); // the built-in dates
        return isDateCode(*code);
    }

    void set_number_format_identifier(size_t id) override { m_id = id; }
    void set_number_format_code(std::string_view s) override { m_code = fromView(s); }
    // Returns the id and not a running index, because m_xfNumberFormats holds ids and
    // isDateFormat() looks the code up by them.
    size_t commit_number_format() override
    {
        m_codes.insert(m_id, m_code);
        m_code.clear();
        return m_id;
    }
    void set_xf_number_format(size_t index) override { m_xfNumberFormat = index; }
    size_t commit_cell_xf() override
    {
        // The position in this list is the index that Sheet::set_format() receives for a cell.
        // Going back to 0 keeps a format that sets no number format from inheriting the one before
        // it.
        m_xfNumberFormats.push_back(std::exchange(m_xfNumberFormat, 0));
        return m_xfNumberFormats.size() - 1;
    }
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                  ss::color_elem_t) override
    {
    }
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                        ss::color_elem_t) override
    {
    }
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return 0; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                           ss::color_elem_t) override
    {
    }
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                           ss::color_elem_t) override
    {
    }
    size_t commit_fill() override { return 0; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t,
                          ss::color_elem_t, ss::color_elem_t) override
    {
    }
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return 0; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return 0; }
    void set_number_format_count(size_t) override {}
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_style_xf() override
    {
        // Style formats use the same set_xf_number_format() as cell formats but are not stored.
        // Without the reset, their number format could pass to the next cell format.
        m_xfNumberFormat = 0;
        return 0;
    }
    size_t commit_dxf() override
    {
        m_xfNumberFormat = 0;
        return 0;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }

private:
    // A custom code is a date when it has a day, month or year part outside quotes and
    // brackets ("dd.mm.yyyy", "[$-41F]d mmmm yyyy"), and is not a plain time.
    static bool isDateCode(const QString &code)
    {
        // Only d and y decide, since m can also mean minutes: "hh:mm" has neither and is no date.
        // In "[Red]0.00" the d stands inside brackets and is not counted.
        bool quoted = false;
        int bracket = 0;
        for (const QChar c : code) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == u'[')
                ++bracket;
            else if (!quoted && c == u']')
                bracket = qMax(0, bracket - 1);
            else if (!quoted && bracket == 0 && (c == u'd' || c == u'D' || c == u'y' || c == u'Y'))
                return true;
        }
        return false;
    }

    size_t m_id = 0;
    QString m_code;
    QHash<size_t, QString> m_codes;
    // The number format of the format being read, pending until one of the xf commits takes or
    // clears it.
    size_t m_xfNumberFormat = 0;
    std::vector<size_t> m_xfNumberFormats;
};

// The first sheet's cells; further sheets are read past. A row beyond the limit ends the
// reading at once, so a sheet of a million rows is never held.
class Sheet : public ss::iface::import_sheet
{
public:
    // Strings, styles and limits are held by reference and must outlive the sheet. With `kept`
    // false the cells are dropped, and the row limit does not apply to them.
    Sheet(const Strings &strings, const Styles &styles, const ImportLimits &limits, bool kept)
        : m_strings(strings)
        , m_styles(styles)
        , m_limits(limits)
        , m_kept(kept)
    {
    }

    // A formula cell counts with the result the file saved with it; the formula itself is
    // not evaluated.
    class Formula : public ss::iface::import_formula
    {
    public:
        explicit Formula(Sheet &sheet)
            : m_sheet(sheet)
        {
        }
        void set_position(ss::row_t row, ss::col_t col) override
        {
            m_row = row;
            m_col = col;
            // One Formula object serves all the formula cells of a sheet. Clearing the result
            // keeps a cell without a saved one from taking over the value of the cell before it.
            m_result = {};
        }
        void set_formula(ss::formula_grammar_t, std::string_view) override {}
        void set_shared_formula_index(size_t) override {}
        void set_result_string(std::string_view value) override
        {
            m_result = ImportCell::ofText(fromView(value));
        }
        void set_result_value(double value) override { m_result = ImportCell::ofNumber(value); }
        void set_result_bool(bool value) override
        {
            m_result = ImportCell::ofText(value ? u"TRUE"_s : u"FALSE"_s);
        }
        void set_result_empty() override { m_result = {}; }
        void commit() override
        {
            // A missing result is noted and not just skipped, because read() refuses the whole
            // file over it.
            if (m_result.kind != ImportCell::Kind::Empty)
                m_sheet.put(m_row, m_col, m_result);
            else
                m_sheet.noteFormulaWithoutResult(m_row, m_col);
        }

    private:
        Sheet &m_sheet;
        ss::row_t m_row = 0;
        ss::col_t m_col = 0;
        ImportCell m_result;
    };

    ss::iface::import_formula *get_formula() override { return &m_formula; }

    // A formula whose result the file does not hold (an .ods text formula, a file written by a
    // program that never computed it) would give an empty value that is not empty.
    void noteFormulaWithoutResult(ss::row_t row, ss::col_t col)
    {
        // Only the first such cell is remembered, as the message names one. Cells outside the
        // limits are not noted, nor are those of a sheet that is not kept.
        if (m_kept && !m_formulaWithoutResult && row >= 0 && row < m_limits.rows && col >= 0
            && col < m_limits.columns)
            m_formulaWithoutResult = {row, col};
    }
    std::optional<std::pair<int, int>> formulaWithoutResult() const
    {
        return m_formulaWithoutResult;
    }

    // Settles the dates and gives the table away, so it is called once, after the filter has
    // finished.
    ImportTable take()
    {
        // The key holds row and column in one number: with 20 columns, row 3 and column 5 give 65,
        // and 65 / 20 and 65 % 20 give them back. A format on a position without a cell is passed
        // over. Under a date format 45292.75 becomes 2024-01-01, its time of day cut off. Numbers
        // below 1, a bare time of day, stay numbers; the upper bound is the day after 9999-12-31.
        for (auto it = m_formats.cbegin(); it != m_formats.cend(); ++it) {
            ImportCell *cell = at(ss::row_t(it.key() / m_limits.columns),
                                  ss::col_t(it.key() % m_limits.columns));
            // Day 0 of the serial dates an .xlsx stores is 1899-12-30.
            if (cell && cell->kind == ImportCell::Kind::Number && m_styles.isDateFormat(*it)
                && cell->number >= 1 && cell->number < 2958466)
                *cell = ImportCell::ofDate(QDate(1899, 12, 30).addDays(qint64(cell->number)));
        }
        return std::move(m_table);
    }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        // Stored as text just as it came, with no attempt to read a number or date from it.
        put(row, col, ImportCell::ofText(fromView(s)));
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        put(row, col, ImportCell::ofText(m_strings.at(sindex)));
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        put(row, col, ImportCell::ofNumber(value));
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        put(row, col, ImportCell::ofText(value ? u"TRUE"_s : u"FALSE"_s));
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int, int,
                       double) override
    {
        // The time of day is dropped, as it is for serial dates in take().
        put(row, col, ImportCell::ofDate(QDate(year, month, day)));
    }
    // Format 0 is not stored, so a number whose cell has only that format stays a number.
    void set_format(ss::row_t row, ss::col_t col, size_t xf) override
    {
        // The styles may be read after the sheet: dates are settled in take().
        if (m_kept && xf != 0 && row >= 0 && row < m_limits.rows && col >= 0
            && col < m_limits.columns)
            m_formats.insert(qint64(row) * m_limits.columns + col, xf);
    }
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    // A row repeated n times (an .ods does that to save space) is copied here, so its
    // repetitions count against the limit too.
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t count) override
    {
        if (!m_kept || count <= 0)
            return;
        // `count` is the number of copies below `row`, so the last row written is row + count.
        // With a limit of 10 rows, 9 copies of row 0 end in row 9 and fit, while 10 copies would
        // need row 10. The sum is made in 64 bits so that a large count cannot overflow it.
        if (qint64(row) + count >= m_limits.rows)
            throw TooManyRows();
        const ImportCell *source = at(row, col);
        if (!source)
            return;
        // A copy is needed because put() may enlarge the table and move its cells, which would
        // leave `source` dangling.
        const ImportCell copy = *source;
        for (ss::row_t r = row + 1; r <= row + count; ++r)
            put(r, col, copy);
    }
    ss::range_size_t get_sheet_size() const override { return {m_limits.rows, m_limits.columns}; }

private:
    // Rows are only as long as they have needed to be, so a position within the limits may have no
    // cell yet and gives null. The pointer holds only until the table next grows.
    ImportCell *at(ss::row_t row, ss::col_t col)
    {
        if (!m_kept || row < 0 || col < 0 || row >= m_table.size() || col >= m_table.at(row).size())
            return nullptr;
        return &m_table[row][col];
    }

    void put(ss::row_t row, ss::col_t col, ImportCell cell)
    {
        // Columns beyond the limit are left out silently, while a row beyond it stops the reading.
        // m_kept is tested first, so a long second sheet does not count as too many rows.
        if (!m_kept || row < 0 || col < 0 || col >= m_limits.columns)
            return;
        if (row >= m_limits.rows)
            throw TooManyRows();
        // An empty text neither enlarges the table nor replaces a value already in the cell.
        if (cell.kind == ImportCell::Kind::Text && cell.text.isEmpty())
            return;
        // The table grows as values arrive, with default cells in the gaps: a first value at row
        // 2, column 3 makes three rows, the last of them four cells long.
        if (m_table.size() <= row)
            m_table.resize(row + 1);
        QList<ImportCell> &cells = m_table[row];
        if (cells.size() <= col)
            cells.resize(col + 1);
        cells[col] = std::move(cell);
    }

    const Strings &m_strings;
    const Styles &m_styles;
    const ImportLimits &m_limits;
    bool m_kept;
    // Refers back to this very sheet, which must therefore not be moved or copied; the Factory
    // keeps its sheets behind pointers, so their addresses hold while its list grows.
    Formula m_formula{*this};
    std::optional<std::pair<int, int>> m_formulaWithoutResult;
    ImportTable m_table;
    QHash<qint64, size_t> m_formats; // the cell format of a cell, where it is not the first
};

// Cell addresses of an .xlsx ("B7", "$C$2"), from 0.
class A1References : public ss::iface::import_reference_resolver
{
public:
    // Letters and digits must both be there and use up the whole address. "B7" gives row 6, column
    // 1. Lower-case letters, a missing part or anything left over throws.
    ss::src_address_t resolve_address(std::string_view address) override
    {
        ss::src_address_t result{0, 0, 0};
        size_t i = 0;
        const auto skipDollar = [&] {
            if (i < address.size() && address[i] == '$')
                ++i;
        };
        skipDollar();
        qint64 column = 0;
        for (; i < address.size() && address[i] >= 'A' && address[i] <= 'Z'; ++i) {
            // Letters count from A = 1, so "AA" is 1 * 26 + 1 = 27, column 26 from 0, and a value
            // of 0 means there was no letter. Testing the bound after each letter stops a long run
            // before it can overflow.
            column = column * 26 + (address[i] - 'A' + 1);
            if (column > (1 << 20))
                throw std::invalid_argument("column");
        }
        skipDollar();
        qint64 row = 0;
        for (; i < address.size() && address[i] >= '0' && address[i] <= '9'; ++i) {
            row = row * 10 + (address[i] - '0');
            if (row > (1 << 24))
                throw std::invalid_argument("row");
        }
        if (column == 0 || row == 0 || i != address.size())
            throw std::invalid_argument("address");
        result.row = ss::row_t(row - 1);
        result.column = ss::col_t(column - 1);
        return result;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        // A single address counts as a range of one cell, with the same start and end.
        if (colon == std::string_view::npos) {
            const ss::src_address_t one = resolve_address(range);
            return {one, one};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Owns everything one reading gathers. Strings and styles are declared before the sheets that
// refer to them, so they are destroyed after the sheets.
class Factory : public ss::iface::import_factory
{
public:
    explicit Factory(const ImportLimits &limits)
        : m_limits(limits)
    {
    }

    ImportTable take() { return m_sheets.empty() ? ImportTable() : m_sheets.front()->take(); }
    std::optional<std::pair<int, int>> formulaWithoutResult() const
    {
        return m_sheets.empty() ? std::nullopt : m_sheets.front()->formulaWithoutResult();
    }

    ss::iface::import_shared_strings *get_shared_strings() override { return &m_strings; }
    ss::iface::import_styles *get_styles() override { return &m_styles; }
    ss::iface::import_reference_resolver *get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_references;
    }
    ss::iface::import_sheet *append_sheet(ss::sheet_t index, std::string_view name) override
    {
        // Admits 256 sheets at most.
        if (index < 0 || m_sheets.size() > 255)
            return nullptr;
        // Names and sheets are added together and share their positions, which get_sheet() relies
        // on when it looks a sheet up by name.
        m_names.emplace_back(name);
        // The list is still empty for the first sheet only, which makes that one the kept sheet.
        m_sheets.push_back(std::make_unique<Sheet>(m_strings, m_styles, m_limits, m_sheets.empty()));
        return m_sheets.back().get();
    }
    ss::iface::import_sheet *get_sheet(std::string_view name) override
    {
        const auto found = std::find(m_names.cbegin(), m_names.cend(), name);
        return found == m_names.cend() ? nullptr : m_sheets.at(found - m_names.cbegin()).get();
    }
    ss::iface::import_sheet *get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < m_sheets.size() ? m_sheets.at(index).get() : nullptr;
    }
    void finalize() override {}

private:
    const ImportLimits &m_limits;
    Strings m_strings;
    Styles m_styles;
    A1References m_references;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<std::string> m_names;
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace SpreadsheetReader {

std::optional<ImportTable> read(QByteArrayView data, const ImportLimits &limits, QString *error)
{
    const QString notReadable = u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil."_s;
    // Both size checks come before orcus sees the data, since a running filter already unpacks the
    // archive. The shift turns bytes into whole megabytes: 10485760 >> 20 is 10.
    if (data.size() > limits.fileBytes) {
        fail(error, u"Dosya çok büyük: en çok %1 MB okunabilir."_s.arg(limits.fileBytes >> 20));
        return std::nullopt;
    }
    if (!ZipLimits::check(data, limits.unpackedBytes, error))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
    const std::string_view stream(data.data(), size_t(data.size()));
    Factory factory(limits);
    try {
        // Other formats that orcus can detect are refused with the same message as an unreadable
        // file.
        switch (orcus::detect(bytes, size_t(data.size()))) {
        case orcus::format_t::xlsx: {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(stream);
            break;
        }
        case orcus::format_t::ods: {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(stream);
            break;
        }
        default:
            fail(error, notReadable);
            return std::nullopt;
        }
    } catch (const TooManyRows &) {
        fail(error, u"Dosyada en çok %1 satır olabilir."_s.arg(limits.rows));
        return std::nullopt;
    } catch (const std::exception &) {
        fail(error, notReadable);
        return std::nullopt;
    }
    // Comes before take(), so no table with a silently missing value is returned. The stored row
    // counts from 0: row 6 appears as 7 in the message.
    if (const auto cell = factory.formulaWithoutResult()) {
        fail(error, u"%1%2 hücresindeki formülün sonucu dosyada yok; formülleri değerlere çevirip"
                    " dosyayı yeniden kaydediniz."_s.arg(importColumnName(cell->second))
                        .arg(cell->first + 1));
        return std::nullopt;
    }
    ImportTable table = factory.take();
    // Cells are trimmed before rows, because a row of nothing but Empty cells becomes removable
    // only once they are gone; fill_down_cells() can leave such cells by copying a gap. Empty
    // cells and rows between filled ones stay, so the others keep their positions.
    for (QList<ImportCell> &row : table) {
        while (!row.isEmpty() && row.constLast().kind == ImportCell::Kind::Empty)
            row.removeLast();
    }
    while (!table.isEmpty() && table.constLast().isEmpty())
        table.removeLast();
    return table;
}

} // namespace SpreadsheetReader
