/*
 * Builds the templates of the personnel lists: title lines, columns and, for the grouped ones, a
 * group header. layout() picks by kind; kinds 2 to 6 share onePortraitList(), which grouped()
 * extends with the header, while plainList() stands apart as the landscape list. The bracketed
 * names in the columns stand for row values, spelled in upper case like the keys queryRows()
 * makes.
 */
#include "PersonnelList.h"

using namespace Qt::StringLiterals;

namespace {

const QString listTitle = u"PERSONEL LİSTESİ"_s;
const QString countText = u"[COUNT] Adet İşlem"_s;

TableReport plainList() // fr1
{
    TableReport r;
    r.name = u"Personel Listesi"_s;
    r.landscape = true;
    r.titleLines = {listTitle};
    r.columns = {{u"Parmak/Kart No"_s, u"[KARTNO]"_s, 1}, {u"Ad Soyad"_s, u"[ADI] [SOYADI]"_s, 2},
                 {u"Şirketi"_s, u"[SIRKETI]"_s, 1.5},     {u"Departmanı"_s, u"[DEPARTMANI]"_s, 1.5},
                 {u"Bölümü"_s, u"[BOLUMU]"_s, 1.5},       {u"Grubu"_s, u"[GRUBU]"_s, 1.2}};
    r.summary = countText;
    return r;
}

TableReport onePortraitList(const QString &name, const QStringList &titles,
                            const QList<TableReport::Column> &columns)
{
    TableReport r;
    r.name = name;
    r.titleLines = titles;
    r.headingOnEveryPage = false;
    r.columns = columns;
    r.summary = countText;
    r.pageCaption = u"Sayfa No : "_s;
    return r;
}

// The grouping line goes above the common list title, and `field` serves twice: as the value whose
// change starts a group and as the placeholder in the header. Rows must come sorted by it, or a
// company whose persons are scattered gets several headers.
TableReport grouped(const QString &name, const QString &grouping, const QString &caption,
                    const QString &field, const QList<TableReport::Column> &columns)
{
    TableReport r = onePortraitList(name, {grouping, listTitle}, columns);
    TableReport::Group group;
    group.field = field;
    // Caption "Şirketi" and field "SIRKETI" give "Şirketi : [SIRKETI]"; the brackets stay for the
    // report to fill.
    group.headerLines = {{u"%1 : [%2]"_s.arg(caption, field)}};
    r.groups = {group};
    return r;
}

// Same value as personnelNumber below under another heading: kinds 2 and 3 print this one, kinds 4
// to 6 the other.
const TableReport::Column number{u"Parmak No"_s, u"[KARTNO]"_s, 1};
const TableReport::Column personnelNumber{u"Personel No"_s, u"[KARTNO]"_s, 1};
const TableReport::Column firstName{u"Adı"_s, u"[ADI]"_s, 1.3};
const TableReport::Column lastName{u"Soyadı"_s, u"[SOYADI]"_s, 1.3};
const TableReport::Column company{u"Şirketi"_s, u"[SIRKETI]"_s, 1.3};
const TableReport::Column department{u"Departmanı"_s, u"[DEPARTMANI]"_s, 1.3};
const TableReport::Column section{u"Bölümü"_s, u"[BOLUMU]"_s, 1.3};
const TableReport::Column group{u"Grubu"_s, u"[GRUBU]"_s, 1};
const TableReport::Column mobile{u"Cep Tel"_s, u"[CEPTEL]"_s, 1.2};
const TableReport::Column mail{u"E-Mail"_s, u"[EMAIL]"_s, 1.6};

} // namespace

namespace PersonnelList {

TableReport layout(int kind)
{
    switch (kind) {
    case 2:
        return onePortraitList(u"Personel Telefon Listesi"_s, {u"PERSONEL TELEFON LİSTESİ"_s},
                               {number, firstName, lastName, company, department, section, mobile});
    // The grouped kinds leave out the column they group by, since the group header already prints
    // it.
    case 3:
        return grouped(u"Personel Şirket Listesi"_s, u"ŞİRKETLERİNE GÖRE"_s, u"Şirketi"_s,
                       u"SIRKETI"_s,
                       {number, firstName, lastName, department, section, mobile, mail});
    case 4:
        return grouped(u"Personel Departman Listesi"_s, u"DEPARTMANLARINA GÖRE "_s, u"Departmanı"_s,
                       u"DEPARTMANI"_s,
                       {personnelNumber, firstName, lastName, company, section, mobile, mail});
    case 5:
        return grouped(u"Personel Bölüm Listesi"_s, u"BÖLÜMLERİNE GÖRE "_s, u"Bölümü"_s,
                       u"BOLUMU"_s,
                       {personnelNumber, firstName, lastName, company, department, group, mobile});
    case 6:
        return grouped(u"Personel Grup Listesi"_s, u"GRUBUNA GÖRE "_s, u"Grubu"_s, u"GRUBU"_s,
                       {personnelNumber, firstName, lastName, company, department, section, mobile});
    // Kind 1 lands here, and so does a number that no case names; a caller that wants to refuse
    // such a kind has to check it first.
    default:
        return plainList();
    }
}

} // namespace PersonnelList
