/*
 * Turns the JSON text of a site into rows keyed by database column, and such rows back into JSON.
 * Both directions are driven by one table of sections, whose fields pair a JSON key with a column
 * and a kind. parse() checks the bytes, the JSON and the top object in turn, then reads each
 * section through readRow() and readValue(), collecting errors with their paths and returning a
 * site only when it added none. write() goes the other way through fileValue(), which undoes what
 * readValue() did to each kind. The section table is built once and compared by address, so
 * callers must use the references handed out here and not copies.
 */
#include "SiteFile.h"

#include "DbRules.h"
#include "PassageTexts.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SiteFile {

namespace {

// The sections made here share one shape: a required name, which is also the key column that tells
// rows apart, and an optional description. They differ in table and name column only.
Section definition(const QString &key, const QString &label, const QString &table,
                   const QString &nameColumn)
{
    return {key,
            label,
            table,
            {{u"name"_s, nameColumn, Kind::Text, true},
             {u"description"_s, u"ACIKLAMA"_s, Kind::Text}},
            {nameColumn},
            u"SIRA"_s};
}

// The institution must stay first, since institutionSection() takes the first element. The order
// of the rest is the order in which parse() reports errors.
QList<Section> makeSections()
{
    // A field's initialiser runs key, column, kind, required, choices, min, max; the empty braces
    // stand for the choices wherever a limit follows.
    const Section
        institution{u"institution"_s,
                    u"Kurum"_s,
                    u"KOOPERATIF"_s,
                    {{u"code"_s, u"BLGLKODU"_s, Kind::Integer, false, {}, 1},
                     {u"title"_s, u"UNVANI"_s, Kind::Text},
                     {u"manager"_s, u"ADI_SOYADI"_s, Kind::Text},
                     {u"workingMode"_s, u"TEL1"_s, Kind::Choice, false, {u"Online"_s, u"Ofline"_s}},
                     {u"backupFolder"_s, u"TEL3"_s, Kind::Text}},
                    {u"BLGLKODU"_s},
                    u"BLGLKODU"_s};
    // Slot 1 to 8: the main window has eight controls of each family.
    const Section terminals{u"terminals"_s,
                            u"Terminal"_s,
                            u"BAGLANTI"_s,
                            {{u"slot"_s, u"SIRA"_s, Kind::Integer, true, {}, 1, 8},
                             {u"number"_s, u"CIHAZNO"_s, Kind::Integer},
                             {u"name"_s, u"CIHAZADI"_s, Kind::Text},
                             {u"connection"_s,
                              u"BAGTIP"_s,
                              Kind::Choice,
                              false,
                              {u"Ethernet"_s, u"Comm Port"_s, QString()}},
                             {u"address"_s, u"IPADRES"_s, Kind::Address, true},
                             {u"port"_s, u"IPPORT"_s, Kind::Port},
                             {u"machineNumber"_s, u"MAKINENO"_s, Kind::Integer},
                             {u"reader"_s,
                              u"PORTNO"_s,
                              Kind::Choice,
                              false,
                              {u"Parmak İzi Okuyucu"_s, u"Kart Okuyucu"_s}},
                             {u"baudRate"_s, u"BAUDRATE"_s, Kind::Integer, false, {}, 1},
                             {u"direction"_s, u"DURUMU"_s, Kind::Choice, false,
                              PassageTexts::terminalDirections()},
                             {u"family"_s,
                              u"PASSWORD"_s,
                              Kind::Choice,
                              false,
                              {u"ZKSOFTWARE"_s, u"SMACKBIO"_s, u"MAGICPASS"_s, u"MAGICPASS 2"_s,
                               u"SMACKBIO2"_s, u"GOLDENKEY"_s}}},
                            {u"SIRA"_s},
                            QString()};
    // Accounts are told apart by name, so a name given twice in the file is an error even when
    // times or prices differ.
    const Section accounts{u"accounts"_s,
                           u"Hesap"_s,
                           u"OGUNTANIM"_s,
                           {{u"name"_s, u"OGUNADI"_s, Kind::Text, true},
                            {u"start"_s, u"BASLAMA"_s, Kind::Time},
                            {u"end"_s, u"BITIS"_s, Kind::Time},
                            {u"price1"_s, u"TUTAR"_s, Kind::Amount},
                            {u"price2"_s, u"TUTAR1"_s, Kind::Amount},
                            {u"price3"_s, u"TUTAR2"_s, Kind::Amount},
                            {u"price4"_s, u"TUTAR3"_s, Kind::Amount}},
                           {u"OGUNADI"_s},
                           u"SIRA"_s};
    // A person's allowances are missing from these fields because they are rows of another table.
    // readRow() and write() handle that key separately.
    const Section persons{u"persons"_s,
                          u"Personel"_s,
                          u"KART"_s,
                          {{u"number"_s, u"KARTNO"_s, Kind::Integer, true, {}, 1},
                           {u"firstName"_s, u"ADI"_s, Kind::Text},
                           {u"lastName"_s, u"SOYADI"_s, Kind::Text},
                           {u"company"_s, u"SIRKETI"_s, Kind::Text},
                           {u"department"_s, u"DEPARTMANI"_s, Kind::Text},
                           {u"section"_s, u"BOLUMU"_s, Kind::Text},
                           {u"group"_s, u"GRUBU"_s, Kind::Text},
                           {u"identityNo"_s, u"TCKIMLIK"_s, Kind::Text},
                           {u"mobilePhone"_s, u"CEPTEL"_s, Kind::Text},
                           {u"email"_s, u"EMAIL"_s, Kind::Text},
                           {u"startDate"_s, u"BASTAR"_s, Kind::Date},
                           {u"endDate"_s, u"BITTAR"_s, Kind::Date},
                           {u"cardSerial"_s, u"OZELNOT5"_s, Kind::Text},
                           {u"keepTurnstileShut"_s, u"TETIK"_s, Kind::Flag}},
                          {u"KARTNO"_s},
                          u"SIRA"_s};
    return {institution,
            terminals,
            accounts,
            definition(u"companies"_s, u"Şirket"_s, u"SIRKETTANIM"_s, u"ADI"_s),
            definition(u"departments"_s, u"Departman"_s, u"DEPARTMANTANIM"_s, u"ADI"_s),
            definition(u"sections"_s, u"Bölüm"_s, u"BOLUMTANIM"_s, u"ADI"_s),
            definition(u"groups"_s, u"Grup"_s, u"GRUPTANIM"_s, u"GRUPAD"_s),
            persons};
}

// The daily window is the account's, copied when the row is written.
const Section kAllowances{u"allowances"_s,
                          u"Geçiş hakkı"_s,
                          u"HAKEDIS"_s,
                          {{u"account"_s, u"OGUNADI"_s, Kind::Text, true},
                           {u"from"_s, u"BASTAR"_s, Kind::Date, true},
                           {u"to"_s, u"BITTAR"_s, Kind::Date, true},
                           {u"perDay"_s, u"MIKTAR"_s, Kind::Integer, true}},
                          {u"KARTID"_s, u"OGUNADI"_s, u"BASTAR"_s, u"BITTAR"_s},
                          QString()};

// The file's own date form, kept whatever the screens show: files already written rely on it.
const QString kDateFormat = u"dd.MM.yyyy"_s;

// The word used for a value's type in error messages. An undefined value leaves the switch and
// gets the general word at the end.
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"true/false"_s;
    case QJsonValue::Double:
        return u"sayı"_s;
    case QJsonValue::String:
        return u"metin"_s;
    case QJsonValue::Array:
        return u"liste"_s;
    case QJsonValue::Object:
        return u"nesne"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"değer"_s;
}

// Accepts COM1 to COM9 in either case, four dotted numbers, or IPv6. "COM10" fails because one
// digit is allowed, and an empty text matches none of the forms.
bool isAddress(const QString &text)
{
    static const QRegularExpression serial(u"^COM[1-9]$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dotted(u"^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"_s);
    if (serial.match(text).hasMatch())
        return true;
    const QRegularExpressionMatch quad = dotted.match(text);
    if (quad.hasMatch()) {
        for (int i = 1; i <= 4; ++i) {
            if (quad.captured(i).toInt() > 255)
                return false;
        }
        return true;
    }
    // QHostAddress alone would take "1" or "127.1" for an IPv4 address.
    return text.contains(u':') && QHostAddress(text).protocol() == QHostAddress::IPv6Protocol;
}

// Reads one value; false with the reason when it is not of the field's kind.
bool readValue(const Field &field, const QJsonValue &json, QVariant *out, QString *reason)
{
    // An accepted null still puts an empty value under its column, whereas readRow() leaves out
    // the column of a missing key. The two cases therefore stay distinct in the row.
    if (json.isNull()) {
        if (field.required) {
            *reason = u"boş olamaz"_s;
            return false;
        }
        *out = QVariant();
        return true;
    }
    // Returns false itself, so that a case can set the reason and fail in one statement.
    const auto wrongType = [&](const QString &wanted) {
        *reason = u"%1 olmalı, %2 verilmiş"_s.arg(wanted, jsonTypeName(json));
        return false;
    };
    switch (field.kind) {
    case Kind::Text:
        if (!json.isString())
            return wrongType(u"metin"_s);
        *out = json.toString();
        return true;
    case Kind::Integer:
    case Kind::Port: {
        if (!json.isDouble())
            return wrongType(u"tam sayı"_s);
        // JSON numbers arrive as doubles, so wholeness has to be tested: 5.0 is taken as 5, while
        // 5.5 is refused.
        const double d = json.toDouble();
        // A port has its own fixed range and ignores the field's limits. It is also kept as text,
        // 8080 becoming "8080", where other integers stay numbers.
        const qint64 min = field.kind == Kind::Port ? 1 : field.min;
        const qint64 max = field.kind == Kind::Port ? 65535 : field.max;
        if (d != std::floor(d) || d < double(min) || d > double(max)) {
            *reason = u"%1 ile %2 arasında bir tam sayı olmalı: %3"_s.arg(min).arg(max).arg(d, 0,
                                                                                            'g',
                                                                                            17);
            return false;
        }
        *out = field.kind == Kind::Port ? QVariant(QString::number(qint64(d)))
                                        : QVariant(qint64(d));
        return true;
    }
    // Any JSON number is taken, negative ones included; the field's min and max are not looked at
    // for this kind.
    case Kind::Amount:
        if (!json.isDouble())
            return wrongType(u"sayı"_s);
        *out = json.toDouble();
        return true;
    case Kind::Time: {
        if (!json.isString())
            return wrongType(u"saat (ss:dd) metni"_s);
        const QString text = json.toString();
        // The longer form is tried first. "08:30" fails it, matches the shorter one and becomes
        // 08:30:00.
        QTime time = QTime::fromString(text, u"HH:mm:ss"_s);
        if (!time.isValid())
            time = QTime::fromString(text, u"HH:mm"_s);
        if (!time.isValid()) {
            *reason = u"bir saat değil (ss:dd ya da ss:dd:nn): \"%1\""_s.arg(text);
            return false;
        }
        *out = time;
        return true;
    }
    case Kind::Date: {
        if (!json.isString())
            return wrongType(u"tarih (gg.aa.yyyy) metni"_s);
        // A well-shaped text that names no real day, such as "31.02.2024", also gives an invalid
        // date and is refused.
        const QDate date = QDate::fromString(json.toString(), kDateFormat);
        if (!date.isValid()) {
            *reason = u"bir tarih değil (gg.aa.yyyy): \"%1\""_s.arg(json.toString());
            return false;
        }
        *out = date;
        return true;
    }
    // Stored as the text DbRules gives for a flag, not as a bool; fileValue() reads it back with
    // DbRules::isTrue().
    case Kind::Flag:
        if (!json.isBool())
            return wrongType(u"true ya da false"_s);
        *out = DbRules::flagText(json.toBool());
        return true;
    case Kind::Choice: {
        if (!json.isString())
            return wrongType(u"metin"_s);
        const QString text = json.toString();
        // The comparison is exact, capitals included: "online" is refused where the choice is
        // "Online". The message lists every permitted text.
        if (!field.choices.contains(text)) {
            QStringList quoted;
            for (const QString &choice : field.choices)
                quoted << u"\"%1\""_s.arg(choice);
            *reason = u"\"%1\" olamaz; şunlardan biri olmalı: %2"_s.arg(text, quoted.join(u", "_s));
            return false;
        }
        *out = text;
        return true;
    }
    case Kind::Address: {
        if (!json.isString())
            return wrongType(u"metin"_s);
        const QString text = json.toString();
        if (!isAddress(text)) {
            *reason = u"bir IP adresi (ya da COM1…COM9) değil: \"%1\""_s.arg(text);
            return false;
        }
        *out = text;
        return true;
    }
    }
    return false;
}

// Reads one object of a section, going on after a bad field so that one run reports all of them. A
// row comes back only when nothing in it failed, nested allowances included.
std::optional<Row> readRow(const Section &section, const QJsonValue &json, const QString &path,
                           QStringList *errors)
{
    if (!json.isObject()) {
        *errors << u"%1: nesne olmalı, %2 verilmiş"_s.arg(path, jsonTypeName(json));
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    Row row;
    row.path = path;
    bool good = true;
    QSet<QString> known;
    for (const Field &field : section.fields) {
        known.insert(field.key);
        // Paths grow as the reader descends, for example "$.persons[2].endDate", with list
        // positions counted from 0.
        const QString at = path + u'.' + field.key;
        // A missing optional key is no error, and its column stays out of `values`; that is how
        // later steps can tell "not mentioned" from null.
        if (!object.contains(field.key)) {
            if (field.required) {
                *errors << u"%1: eksik (bu anahtar gerekli)"_s.arg(at);
                good = false;
            }
            continue;
        }
        QVariant value;
        QString reason;
        if (!readValue(field, object.value(field.key), &value, &reason)) {
            *errors << u"%1: %2"_s.arg(at, reason);
            good = false;
            continue;
        }
        row.values.insert(field.column, value);
    }
    // Unknown keys are errors, so a misspelt optional key cannot pass as one left out.
    // "allowances" is let through for persons only and is read below.
    const bool isPerson = section.key == u"persons"_s;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (known.contains(it.key()) || (isPerson && it.key() == u"allowances"_s))
            continue;
        *errors << u"%1.%2: bilinmeyen anahtar"_s.arg(path, it.key());
        good = false;
    }
    // The same function reads the nested rows, one level deep: the allowance section is not
    // "persons", so an "allowances" key inside an allowance is an unknown key.
    if (isPerson && object.contains(u"allowances"_s)) {
        const QString at = path + u".allowances"_s;
        const QJsonValue list = object.value(u"allowances"_s);
        if (!list.isArray()) {
            *errors << u"%1: liste olmalı, %2 verilmiş"_s.arg(at, jsonTypeName(list));
            good = false;
        } else {
            const QJsonArray array = list.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (auto allowance = readRow(kAllowances, array.at(i), u"%1[%2]"_s.arg(at).arg(i),
                                             errors))
                    row.allowances << *allowance;
                else
                    good = false;
            }
        }
    }
    if (!good)
        return std::nullopt;
    return row;
}

// The values of `columns` as one comparable text: two rows with equal keys are one row.
QString keyText(const QVariantMap &values, const QStringList &columns)
{
    // Text loses its trailing blanks first, so "Yemek" and "Yemek  " count as the same name. The
    // separator keeps the columns apart: "a" with "bc" does not equal "ab" with "c".
    QStringList parts;
    for (const QString &column : columns) {
        const QVariant v = values.value(column);
        parts << (v.metaType().id() == QMetaType::QString
                      ? DbRules::withoutTrailingBlanks(v.toString())
                      : v.toString());
    }
    return parts.join(u'\x1f');
}

// Reports every repeat of a key against the path of its first row. The first path is never
// replaced, so a third copy points to the first one and not to the second.
void checkDuplicates(const Section &section, const QList<Row> &rows, const QStringList &keys,
                     QStringList *errors)
{
    QHash<QString, QString> seen;
    for (const Row &row : rows) {
        const QString key = keyText(row.values, keys);
        if (const auto it = seen.constFind(key); it != seen.cend()) {
            *errors << u"%1: %2 dosyada iki kez var (ilki %3)"_s.arg(row.path,
                                                                     rowName(section, row.values),
                                                                     it.value());
            continue;
        }
        seen.insert(key, row.path);
    }
}

// Compares only when both dates are present and not null, so an open-ended period passes. Equal
// dates pass too, which allows a period of one day.
void checkOrder(const Row &row, const QString &firstColumn, const QString &secondColumn,
                const QString &secondKey, QStringList *errors)
{
    const QVariant first = row.values.value(firstColumn);
    const QVariant second = row.values.value(secondColumn);
    if (first.isValid() && !first.isNull() && second.isValid() && !second.isNull()
        && second.toDate() < first.toDate())
        *errors << u"%1.%2: başlangıçtan önce olamaz"_s.arg(row.path, secondKey);
}

// Line and column of byte `offset`, for a parser's message.
QString place(const QByteArray &bytes, qsizetype offset)
{
    const QByteArray before = bytes.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return u"%1. satır, %2. sütun"_s.arg(line).arg(column);
}

// The offset of the first byte that is not well-formed UTF-8, or -1.
qsizetype firstBadUtf8(const QByteArray &bytes)
{
    // Read as unsigned, because plain char may be signed and bytes from 0x80 up would then compare
    // as negative numbers.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // 0xC0 and 0xC1 are left out since they could only begin overlong forms. That is why
            // the overlong test below needs no case for two-byte sequences.
            extra = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, code = c & 0x07;
        } else {
            // Reached by a continuation byte without a lead, by 0xC0 and 0xC1, and by 0xF5 and
            // above.
            return i;
        }
        for (int k = 1; k <= extra; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // input is not read past. The offset returned is that of the lead byte, not of the
            // byte that failed.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return i;
            // Each continuation byte adds six bits. For C3 BC the lead leaves 3, and 3 * 64 + 0x3C
            // is 0xFC, the letter ü.
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += extra + 1;
    }
    return -1;
}

} // namespace

// Built at the first call and kept until the program ends. parse() and write() recognise the
// institution by its address in this list, and pointers from section() lead into it, so it must
// not be rebuilt or returned by value.
const QList<Section> &sections()
{
    static const QList<Section> all = makeSections();
    return all;
}

const Section &institutionSection()
{
    return sections().first();
}

const Section &allowanceSection()
{
    return kAllowances;
}

// Also finds the allowance section, which is not part of sections() because it has no place at the
// top level of the file. An unknown key gives null, which the caller must test for.
const Section *section(const QString &key)
{
    for (const Section &s : sections()) {
        if (s.key == key)
            return &s;
    }
    return key == kAllowances.key ? &kAllowances : nullptr;
}

// Names a row for messages: text keys are quoted and numbers are not, as in `Hesap "Yemek"` and
// `Personel 12`. An institution without a code is named by its label alone.
QString rowName(const Section &section, const QVariantMap &values)
{
    if (section.key == u"institution"_s) {
        const QVariant code = values.value(u"BLGLKODU"_s);
        return code.isNull() || !code.isValid() ? section.label
                                                : u"%1 %2"_s.arg(section.label, code.toString());
    }
    // Needs its own form because the first key column, KARTID, is not among the fields read from
    // the file; the account and the dates describe the row instead.
    if (section.key == u"allowances"_s)
        return u"%1 \"%2\" %3–%4"_s.arg(section.label, values.value(u"OGUNADI"_s).toString(),
                                        values.value(u"BASTAR"_s).toDate().toString(kDateFormat),
                                        values.value(u"BITTAR"_s).toDate().toString(kDateFormat));
    const QVariant key = values.value(section.keyColumns.first());
    if (key.metaType().id() == QMetaType::QString)
        return u"%1 \"%2\""_s.arg(section.label, key.toString());
    return u"%1 %2"_s.arg(section.label, key.toString());
}

// Bad UTF-8, bad JSON and a top level that is no object each end the reading at once, as nothing
// after them could be read. From there on errors are collected across all sections.
std::optional<Site> parse(const QByteArray &input, QStringList *errors)
{
    QByteArray bytes = input;
    // The byte order mark goes before any check, so the offsets in messages count from the byte
    // after it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (const qsizetype bad = firstBadUtf8(bytes); bad >= 0) {
        *errors << u"Dosya geçerli UTF-8 değil: %1 (bayt %2)"_s.arg(place(bytes, bad)).arg(bad);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *errors << u"Dosya JSON değil: %1: %2"_s.arg(place(bytes, parseError.offset),
                                                     parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        *errors << u"$: nesne olmalı, %1 verilmiş"_s.arg(document.isArray() ? u"liste"_s
                                                                            : u"değer"_s);
        return std::nullopt;
    }
    const QJsonObject top = document.object();
    // The caller's list may already hold entries; comparing with this count at the end makes only
    // the errors added here decide the result.
    const qsizetype before = errors->size();
    Site site;
    QSet<QString> known{u"format"_s};
    // The key may be left out, but when present it must be the number 1, the value write() puts
    // there.
    if (top.contains(u"format"_s) && top.value(u"format"_s) != QJsonValue(1))
        *errors << u"$.format: bu sürüm yalnız 1 biçimini okur"_s;
    for (const Section &section : sections()) {
        known.insert(section.key);
        const QString path = u"$."_s + section.key;
        if (!top.contains(section.key)) {
            // Only the institution is required. A list left out of the file gets no entry in
            // `site.lists`, while an empty list gets an empty one, so the two can be told apart
            // later.
            if (&section == &institutionSection())
                *errors << u"%1: eksik (bu anahtar gerekli)"_s.arg(path);
            continue;
        }
        const QJsonValue value = top.value(section.key);
        if (&section == &institutionSection()) {
            if (auto row = readRow(section, value, path, errors))
                site.institution = *row;
            continue;
        }
        if (!value.isArray()) {
            *errors << u"%1: liste olmalı, %2 verilmiş"_s.arg(path, jsonTypeName(value));
            continue;
        }
        const QJsonArray array = value.toArray();
        QList<Row> rows;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (auto row = readRow(section, array.at(i), u"%1[%2]"_s.arg(path).arg(i), errors))
                rows << *row;
        }
        // Only rows that were read without error are compared; a repeat of a faulty row shows up
        // once that row is corrected.
        checkDuplicates(section, rows, section.keyColumns, errors);
        if (section.key == u"persons"_s) {
            for (const Row &person : std::as_const(rows)) {
                checkOrder(person, u"BASTAR"_s, u"BITTAR"_s, u"endDate"_s, errors);
                // KARTID is left out of the key because these rows all belong to one person. Two
                // persons may hold the same account for the same dates.
                checkDuplicates(kAllowances, person.allowances,
                                {u"OGUNADI"_s, u"BASTAR"_s, u"BITTAR"_s}, errors);
                for (const Row &allowance : person.allowances)
                    checkOrder(allowance, u"BASTAR"_s, u"BITTAR"_s, u"to"_s, errors);
            }
        }
        site.lists.insert(section.key, rows);
    }
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (!known.contains(it.key()))
            *errors << u"$.%1: bilinmeyen anahtar"_s.arg(it.key());
    }
    // All or nothing: a single error in one row withholds the whole site, so callers never get a
    // part of the file.
    if (errors->size() > before)
        return std::nullopt;
    return site;
}

// The counterpart of readValue() for writing. A null or invalid value comes back as an empty
// QVariant, which becomes null in the JSON.
QVariant fileValue(const Field &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (field.kind) {
    case Kind::Integer:
        // Goes through a double and rounds, so a whole number that arrives in floating-point form
        // is still written as an integer.
        return qint64(std::llround(value.toDouble()));
    case Kind::Port: {
        bool ok = false;
        // The port is held as text, so it is trimmed and parsed: " 8080 " gives 8080, and text
        // that is no number gives null.
        const int port = value.toString().trimmed().toInt(&ok);
        return ok ? QVariant(port) : QVariant();
    }
    case Kind::Amount:
        return value.toDouble();
    case Kind::Time: {
        const QTime t = value.toTime();
        // Seconds are written only when the time is not on a full minute: 12:00:00 gives "12:00"
        // and 12:00:30 gives "12:00:30". readValue() accepts both forms.
        return t.toString(t.second() == 0 && t.msec() == 0 ? u"HH:mm"_s : u"HH:mm:ss"_s);
    }
    case Kind::Date:
        return value.toDate().toString(kDateFormat);
    case Kind::Flag:
        return DbRules::isTrue(value);
    case Kind::Text:
    case Kind::Choice:
    case Kind::Address:
        return value.toString();
    }
    return QVariant();
}

namespace {
// A column absent from the row leaves its key out, while one holding null is written as null, the
// same distinction readRow() makes.
QJsonObject objectOf(const Section &section, const Row &row)
{
    QJsonObject object;
    for (const Field &field : section.fields) {
        if (row.values.contains(field.column))
            object.insert(field.key, QJsonValue::fromVariant(
                                         fileValue(field, row.values.value(field.column))));
    }
    return object;
}
} // namespace

// Every section is written, a list missing from `site` as an empty array, and each person gets an
// "allowances" list even when it is empty.
QByteArray write(const Site &site)
{
    QJsonObject top;
    top.insert(u"format"_s, 1);
    top.insert(institutionSection().key, objectOf(institutionSection(), site.institution));
    for (const Section &section : sections()) {
        if (&section == &institutionSection())
            continue;
        QJsonArray array;
        for (const Row &row : site.lists.value(section.key)) {
            QJsonObject object = objectOf(section, row);
            if (section.key == u"persons"_s) {
                QJsonArray allowances;
                for (const Row &allowance : row.allowances)
                    allowances.append(objectOf(kAllowances, allowance));
                object.insert(u"allowances"_s, allowances);
            }
            array.append(object);
        }
        top.insert(section.key, array);
    }
    // QJsonObject keeps its keys sorted, so the order of the insertions above has no effect on the
    // order in the file.
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

} // namespace SiteFile
