/*
 * Describes how each kind of passage report looks on paper: titles, columns, groups and footers.
 * layout() picks a builder by kind, and the builders only fill in a TableReport without reading
 * data. The bracketed names and group fields are columns that rows() in PassageReport.cpp selects,
 * from ISLEM for kinds 0 to 5 and from DURUM for the daily list. A field added here must be added
 * to that SELECT too.
 */
#include "PassageReport.h"

using namespace Qt::StringLiterals;

namespace {

const QString listTitle = u"PERSONEL LİSTESİ"_s;
const QString countText = u"[LINE] Adet İşlem"_s;

using Column = TableReport::Column;

// The one layout without groups, since kind 0 may be sorted by any of the order entries and equal
// values need not stand together. "Hesap Adı" prints BANKAAD here but OGUNADI in the person and
// placement lists, so the query has to keep both columns.
TableReport flatList() // fr1
{
    TableReport r;
    r.name = u"Günlük Personel Tuvalet Geçiş Listesi"_s;
    r.landscape = true;
    r.titleLines = {listTitle};
    r.columns = {{u"İşlem Tarihi"_s, u"[TARIH]"_s, 1.2},  {u"Ad Soyad"_s, u"[ILGILIKISIAD]"_s, 2},
                 {u"Şirketi"_s, u"[SIRKETI]"_s, 1.5},     {u"Departmanı"_s, u"[DEPARTMAN]"_s, 1.5},
                 {u"Bölümü"_s, u"[BOLUMADI]"_s, 1.5},     {u"Grubu"_s, u"[GRUBU]"_s, 1.2},
                 {u"Hesap Adı"_s, u"[BANKAAD]"_s, 1.2},   {u"İşlem Tipi"_s, u"[ISLEMTIPI]"_s, 1},
                 {u"Giriş Saati"_s, u"[GELISSAAT]"_s, 1}, {u"Çıkış Saati"_s, u"[CIKISSAAT]"_s, 1}};
    r.summary = u"[COUNT] Adet İşlem"_s;
    return r;
}

// Kind 1 is sorted by ILGILIKISIAD first, which brings a person's rows together for the group. The
// group knows people by that name alone, so two people with the same name share one header.
TableReport byPerson() // fr2
{
    TableReport r;
    r.name = u"Personel Bazında Geçiş Listesi"_s;
    r.titleLines = {u"PERSONEL BAZINDA"_s, u"PERSONEL GEÇİŞ LİSTESİ"_s};
    r.columns = {{u"İşlem Tarihi"_s, u"[TARIH]"_s, 1.2},  {u"Hesap Adı"_s, u"[OGUNADI]"_s, 1.2},
                 {u"Giriş Saati"_s, u"[GELISSAAT]"_s, 1}, {u"Çıkış Saati"_s, u"[CIKISSAAT]"_s, 1},
                 {u"Konu"_s, u"[KONU]"_s, 1.5},           {u"Açıklama"_s, u"[ACIKLAMA]"_s, 2.5}};
    TableReport::Group person;
    person.field = u"ILGILIKISIAD"_s;
    // The personnel number is not in the passage log: its place stays blank.
    person.headerLines = {{u"Personel No :"_s, u"Şirketi : [SIRKETI]"_s, u"Bölümü : [BOLUMADI]"_s},
                          {u"Adı Soyadı : [ILGILIKISIAD]"_s, u"Departmanı : [DEPARTMAN]"_s,
                           u"Grubu : [GRUBU]"_s}};
    person.framed = true;
    person.columnHeadsInHeader = true;
    r.groups = {person};
    return r;
}

// fr3-fr6: one list grouped by a placement, the group's value across the page.
TableReport byPlacement(const QString &name, const QString &grouping, const QString &field)
{
    TableReport r;
    r.name = name;
    r.landscape = true;
    r.titleLines = {grouping, listTitle};
    // These columns serve all four placements; the placement itself is printed in the group header
    // only.
    r.columns = {{u"İşlem Tarihi"_s, u"[TARIH]"_s, 1.2},  {u"Ad Soyad"_s, u"[ILGILIKISIAD]"_s, 2},
                 {u"Hesap Adı"_s, u"[OGUNADI]"_s, 1.2},   {u"İşlem Tipi"_s, u"[ISLEMTIPI]"_s, 1},
                 {u"Giriş Saati"_s, u"[GELISSAAT]"_s, 1}, {u"Çıkış Saati"_s, u"[CIKISSAAT]"_s, 1},
                 {u"Konu"_s, u"[KONU]"_s, 1.5},           {u"Açıklama"_s, u"[ACIKLAMA]"_s, 2.5}};
    TableReport::Group group;
    group.field = field;
    // The field that splits the groups is also the one printed: DEPARTMAN gives the header
    // "[DEPARTMAN]".
    group.headerLines = {{u"[%1]"_s.arg(field)}};
    r.groups = {group};
    r.pageFooterLeft = countText;
    return r;
}

// DURUM is read in the order PARMAKNO, GIRIS, so each PARMAKNO forms one block with its entries in
// time order.
TableReport dailyList() // frReport4
{
    TableReport r;
    r.name = u"Günlük Tuvalet Personel Giriş-Çıkış Listesi"_s;
    r.titleLines = {u"GÜNLÜK TUVALET"_s, u"GİRİŞ - ÇIKIŞ PERSONEL LİSTESİ"_s};
    r.showPrintDate = false;
    r.columns = {{u"İşlem Tarihi"_s, u"[TARIH]"_s, 1.2},
                 {u"Giriş Saati"_s, u"[GIRIS]"_s, 1},
                 {u"Çıkış Saati"_s, u"[CIKIS]"_s, 1},
                 {u"Kaldığı Saat"_s, u"[KALAN]"_s, 1},
                 {u"Açıklama"_s, u"[ACIKLAMA]"_s, 2}};
    TableReport::Group person;
    person.field = u"PARMAKNO"_s;
    person.headerLines = {{u"Personel No : [PERSONELNO]"_s, u"Şirketi : [KURUMU]"_s},
                          {u"Adı Soyadı : [ADSOYAD]"_s, u"Departmanı : [DEPARTMANI]"_s}};
    person.framed = true;
    person.columnHeadsInHeader = true;
    // The footer names KALAN inside the SUM field and the next line lists it among the sums;
    // change the two together.
    person.footer = {u"Toplam Kaldığı Saat :"_s, u"[SUM:KALAN]"_s};
    person.sums = {u"KALAN"_s};
    r.groups = {person};
    return r;
}

} // namespace

namespace PassageReport {

// Kinds 2 to 5 must group by the column their query sorts by first, as set in orderOf() of
// PassageReport.cpp: kind 3 sorts by DEPARTMAN and groups by DEPARTMAN. A number outside 0 to 5
// gets the daily list, 10 and 7 alike, so an unknown kind has to be turned away beforehand with
// isKind() or checkInput().
TableReport layout(int kind)
{
    switch (kind) {
    case 0:
        return flatList();
    case 1:
        return byPerson();
    case 2:
        return byPlacement(u"Şirket Bazında Personel Geçiş Listesi"_s, u"ŞİRKET ADINA GÖRE"_s,
                           u"SIRKETI"_s);
    case 3:
        return byPlacement(u"Departman Bazında Personel Geçiş Listesi"_s, u"DEPARTMAN ADINA GÖRE"_s,
                           u"DEPARTMAN"_s);
    case 4:
        return byPlacement(u"Bölüm Bazında Personel Geçiş Listesi"_s, u"BÖLÜM ADINA GÖRE"_s,
                           u"BOLUMADI"_s);
    case 5:
        return byPlacement(u"Grup Bazında Personel Geçiş Listesi"_s, u"GURUP ADINA GÖRE"_s,
                           u"GRUBU"_s);
    default:
        return dailyList();
    }
}

} // namespace PassageReport
