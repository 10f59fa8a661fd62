/*
 * Looks up the Turkish help text of a command-line option in one fixed table keyed by the option's
 * name without its dashes. The lookups share that table and fall back to a general wording, so an
 * option missing from it still gets a usable line.
 */
#include "OptionHelp.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace OptionHelp {

namespace {

struct Text
{
    QString value;
    QString meaning;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QHash<QString, Text> &texts()
{
    static const QHash<QString, Text> all{
        {u"institution"_s,
         {u"KOD"_s, u"Çalışılacak kurumun kodu (KOOPERATIF.BLGLKODU); verilmezse ilk kurum."_s}},
        {u"host"_s, {QString(), u"Kurum kaydındaki ana makinanın veritabanına bağlanır."_s}},
        {u"output"_s,
         {u"DOSYA"_s, u"Yazılacak dosya; biçimi uzantısından: .pdf, .xlsx, .csv, .html, .rtf, "
                      ".bmp, .jpg."_s}},
        {u"from"_s, {u"gg.aa.yyyy"_s, u"Başlangıç tarihi (varsayılan: bugün)."_s}},
        {u"to"_s,
         {u"gg.aa.yyyy"_s, u"Bitiş tarihi (varsayılan: bugün); --backup ile: yedek setinin "
                           "yazılacağı klasör."_s}},
        {u"date"_s, {u"gg.aa.yyyy"_s, u"Tür 10'un günü (verilmezse --from, o da yoksa bugün)."_s}},
        {u"time-from"_s, {u"ss:dd"_s, u"Başlangıç saati (varsayılan: 06:00)."_s}},
        {u"time-to"_s, {u"ss:dd"_s, u"Bitiş saati (varsayılan: 23:59)."_s}},
        {u"name"_s,
         {u"METİN"_s, u"Adı Soyadı; % ve _ joker karakterdir, onlarsız tam eşleşme aranır."_s}},
        {u"company"_s, {u"METİN"_s, u"Şirket adı."_s}},
        {u"department"_s, {u"METİN"_s, u"Departman adı."_s}},
        {u"section"_s, {u"METİN"_s, u"Bölüm adı."_s}},
        {u"group"_s, {u"METİN"_s, u"Grup adı."_s}},
        {u"account"_s, {u"METİN"_s, u"Hesap adı."_s}},
        {u"order"_s,
         {u"N"_s, u"\"Sıralama Şekli\" listesinin N. satırı (rapor türü 0 ve liste türü 1-2; "
                  "varsayılan 1)."_s}},
        {u"number-from"_s, {u"N"_s, u"\"Parmak Kart No\" aralığının başı (--number-to ile)."_s}},
        {u"number-to"_s, {u"N"_s, u"\"Parmak Kart No\" aralığının sonu (--number-from ile)."_s}},
        {u"first-name"_s, {u"METİN"_s, u"Adı; % ve _ joker karakterdir."_s}},
        {u"last-name"_s, {u"METİN"_s, u"Soyadı; % ve _ joker karakterdir."_s}},
    };
    return all;
}

} // namespace

QString describe(const QString &name, const QString &mode)
{
    // The match is exact: "output" is found, "--output" is not. An unknown name with mode "backup"
    // gives "--backup için değer."
    const auto found = texts().constFind(name);
    return found != texts().cend() ? found->meaning : u"--%1 için değer."_s.arg(mode);
}

QString valueName(const QString &name)
{
    const auto found = texts().constFind(name);
    // An entry may have a meaning but no value name, as "host" does; it then shows the same DEĞER
    // as an unknown option.
    return found != texts().cend() && !found->value.isEmpty() ? found->value : u"DEĞER"_s;
}

QString version()
{
    // The macro must expand to a string literal, since QStringLiteral builds the string at compile
    // time.
    return QStringLiteral(VELINDO_VERSION);
}

} // namespace OptionHelp
