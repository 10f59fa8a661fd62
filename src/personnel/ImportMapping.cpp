/*
 * Links file columns to import boxes and turns the table into the boxes' lines. A map comes either
 * from byHeader, which refuses a caption it cannot place, or from remembered, which looks up the
 * saved choice and falls back to the captions. check then tests the map against the rows, and fill
 * builds the lines from it. Both must get the same `firstRowIsHeader`, since it decides where the
 * persons begin.
 */
#include "ImportMapping.h"

#include "AppSettings.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ImportMapping {

namespace {

// Captions compared the Turkish way: "SOYADI" is "Soyadı", "İL" is "il".
QString normalized(const QString &caption)
{
    // Under Turkish rules "I" lowers to "ı" and "İ" to "i"; the general rules would turn "SOYADI"
    // into "soyadi", which does not match "soyadı".
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toLower(caption.simplified());
}

QString settingKey(ImportKind kind, const QString &name)
{
    return u"%1/%2"_s.arg(ImportBoxes::keyOf(kind), name);
}

int columnCount(const ImportTable &table)
{
    qsizetype count = 0;
    // Rows may differ in length, so the widest one counts, not the header: a column beyond the
    // first row can still be found by its place.
    for (const QList<ImportCell> &row : table)
        count = qMax(count, row.size());
    return int(count);
}

} // namespace

std::optional<Map> byHeader(const ImportTable &table, ImportKind kind, QString *error)
{
    Map map;
    // An empty table gives an empty header and so an empty map, not an error; check refuses such a
    // table afterwards.
    const QList<ImportCell> header = table.value(0);
    for (int column = 0; column < header.size(); ++column) {
        const QString caption = header.at(column).asLine();
        if (caption.trimmed().isEmpty())
            continue;
        const QList<ImportBoxSpec> &boxes = ImportBoxes::of(kind);
        const auto spec = std::find_if(boxes.cbegin(), boxes.cend(), [&](const ImportBoxSpec &s) {
            return normalized(s.caption) == normalized(caption);
        });
        QString reason;
        if (spec == boxes.cend())
            reason = u"\"%1\" bilinen bir başlık değil."_s.arg(caption);
        else if (map.contains(spec->box))
            reason = u"\"%1\" başlığı ikinci kez geçiyor."_s.arg(caption);
        if (!reason.isEmpty()) {
            if (error)
                *error = u"1. satır, %1 sütunu: %2"_s.arg(importColumnName(column), reason);
            return std::nullopt;
        }
        map.insert(spec->box, column);
    }
    return map;
}

Map remembered(const AppSettings &settings, ImportKind kind, const ImportTable &table,
               bool firstRowIsHeader)
{
    const QList<ImportCell> header = table.value(0);
    const int columns = columnCount(table);
    Map map;
    for (const ImportBoxSpec &spec : ImportBoxes::of(kind)) {
        const QString saved = settings.value(settingKey(kind, spec.key)).toString();
        const auto captionOf = [&header](int column) {
            return column < header.size() ? header.at(column).asLine() : QString();
        };
        // The saved choice is tried first, then, with a header row, the box's own caption. `chosen
        // < 0` in both loops makes the leftmost match win and keeps the second loop from
        // overriding the first.
        int chosen = -1;
        for (int column = 0; column < columns && chosen < 0 && !saved.isEmpty(); ++column) {
            // A saved header text must match exactly, while a place is saved counting from 1: "#3"
            // finds column 2.
            if (firstRowIsHeader ? captionOf(column) == saved : saved == u"#%1"_s.arg(column + 1))
                chosen = column;
        }
        for (int column = 0; column < columns && chosen < 0 && firstRowIsHeader; ++column) {
            if (normalized(captionOf(column)) == normalized(spec.caption))
                chosen = column;
        }
        if (chosen >= 0)
            map.insert(spec.box, chosen);
    }
    return map;
}

void remember(AppSettings &settings, ImportKind kind, const ImportTable &table,
              bool firstRowIsHeader, const Map &map)
{
    for (const ImportBoxSpec &spec : ImportBoxes::of(kind)) {
        // A box without a column stores empty text, which replaces an older choice and which
        // remembered takes as no choice.
        const int column = map.value(spec.box, -1);
        QString value;
        if (column >= 0)
            value = firstRowIsHeader ? importCellLine(table, 0, column) : u"#%1"_s.arg(column + 1);
        settings.setValue(settingKey(kind, spec.key), value);
    }
    settings.setValue(settingKey(kind, u"headerRow"_s), firstRowIsHeader);
    settings.sync();
}

bool rememberedHeaderRow(const AppSettings &settings, ImportKind kind)
{
    return settings.value(settingKey(kind, u"headerRow"_s), true).toBool();
}

bool check(const ImportTable &table, ImportKind kind, const Map &map, bool firstRowIsHeader,
           QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text + u" Dosyadan hiçbir personel kaydedilmedi."_s;
        return false;
    };
    const qsizetype first = firstRowIsHeader ? 1 : 0;
    if (table.size() <= first)
        return fail(firstRowIsHeader ? u"Dosyada başlık satırından sonra personel satırı yok."_s
                                     : u"Dosyada okunacak bir satır yok."_s);
    for (const ImportBoxSpec &spec : ImportBoxes::of(kind)) {
        const int column = map.value(spec.box, -1);
        if (column < 0)
            continue;
        bool read = false;
        for (qsizetype row = first; row < table.size() && !read; ++row)
            read = !importCellLine(table, row, column).trimmed().isEmpty();
        // The message names the first cell searched: with a header row `first` is 1, so column 2
        // gives "C2".
        if (!read)
            return fail(u"\"%1\" kutusunun sütunundan (%2) hiçbir değer okunamadı: %2%3 hücresi"
                        " ve altındakiler boş. Sütun gerçekten boşsa onu dosyadan çıkarınız ya"
                        " da boş bırakınız."_s.arg(spec.caption, importColumnName(column))
                            .arg(first + 1));
    }
    return true;
}

ImportColumns fill(const ImportTable &table, ImportKind kind, const Map &map, bool firstRowIsHeader)
{
    ImportColumns columns;
    const qsizetype first = firstRowIsHeader ? 1 : 0;
    for (const ImportBoxSpec &spec : ImportBoxes::of(kind)) {
        const int column = map.value(spec.box, -1);
        QStringList lines;
        // Blank cells and short rows still add an empty line, and column -1 gives nothing but
        // empty ones, so the lists all have the same length and line n stays the same person.
        for (qsizetype row = first; row < table.size(); ++row)
            lines << importCellLine(table, row, column);
        columns.insert(spec.box, lines);
    }
    return columns;
}

} // namespace ImportMapping
