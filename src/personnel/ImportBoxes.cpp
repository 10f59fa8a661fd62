/*
 * Holds the boxes of both import screens as two fixed lists that the rest of the import goes
 * through. ImportMapping uses the captions to recognise a file's header, and the keys, under the
 * group from keyOf(), to store the chosen columns.
 */
#include "ImportBoxes.h"

using namespace Qt::StringLiterals;

namespace ImportBoxes {

// The same box can have another caption on each screen: Department is "Personel Departmanı" in one
// list and "Departman" in the other. The keys are part of saved settings, so changing one loses
// the column remembered for that box.
const QList<ImportBoxSpec> &of(ImportKind kind)
{
    static const QList<ImportBoxSpec> cards{
        {ImportBox::RegistrationNo, u"Personel Sicil No"_s, u"registrationNo"_s},
        {ImportBox::Department, u"Personel Departmanı"_s, u"department"_s},
        {ImportBox::CardSerial, u"Personel Kart No"_s, u"cardSerial"_s},
        {ImportBox::FirstName, u"Personel Ad"_s, u"firstName"_s},
        {ImportBox::LastName, u"Personel SoyAd"_s, u"lastName"_s},
    };
    static const QList<ImportBoxSpec> spreadsheet{
        {ImportBox::CardNo, u"Parmak İzi / Kart No"_s, u"cardNo"_s},
        {ImportBox::FirstName, u"Adı"_s, u"firstName"_s},
        {ImportBox::LastName, u"Soyadı"_s, u"lastName"_s},
        {ImportBox::Company, u"Şirket"_s, u"company"_s},
        {ImportBox::Department, u"Departman"_s, u"department"_s},
        {ImportBox::Section, u"Bölüm"_s, u"section"_s},
        {ImportBox::IdentityNo, u"Tc Kimlik No"_s, u"identityNo"_s},
        {ImportBox::Group, u"Grubu"_s, u"group"_s},
        {ImportBox::MobilePhone, u"Cep Tel"_s, u"mobilePhone"_s},
        {ImportBox::Email, u"E-Mail"_s, u"email"_s},
        {ImportBox::StartDate, u"Başlangıç Tarihi"_s, u"startDate"_s},
        {ImportBox::EndDate, u"Bitiş Tarihi"_s, u"endDate"_s},
        {ImportBox::CardSerial, u"Kart Seri No"_s, u"cardSerial"_s},
    };
    return kind == ImportKind::PersonnelAndCards ? cards : spreadsheet;
}

// A box the screen does not have, such as Email for PersonnelAndCards, gives an empty string.
QString caption(ImportKind kind, ImportBox box)
{
    for (const ImportBoxSpec &spec : of(kind)) {
        if (spec.box == box)
            return spec.caption;
    }
    return {};
}

QString keyOf(ImportKind kind)
{
    return kind == ImportKind::PersonnelAndCards ? u"PersonnelCardImport"_s
                                                 : u"SpreadsheetImport"_s;
}

} // namespace ImportBoxes
