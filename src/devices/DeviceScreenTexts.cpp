/*
 * Holds the frame texts of the six terminal screens in one table and hands out the entry whose
 * position equals the screen's enum value. The table is built at the first call and lives until
 * the program ends, so the returned reference stays valid.
 */
#include "DeviceScreenTexts.h"

#include <array>

using namespace Qt::StringLiterals;

const DeviceScreenTexts &deviceScreenTexts(DeviceScreen screen)
{
    // The entries must keep the order of DeviceScreen, from NameSync at 0 to Wipe at 5. Within an
    // entry the texts follow the struct's fields; as all are QString, the compiler would not
    // notice a swap.
    static const std::array<DeviceScreenTexts, 6> texts{{
        {u"Bilgi Bilgilerini Cihazla Eşitleme Modülü"_s,
         u"Programdaki Ad ve Soyad Bilgilerini Aşağıdaki Seçilen Cihaz İle Eşitleme Yapmak için "
         u"Aktarılacak Cihazı Seçiniz"_s,
         u"Bilgi Bilgilerini Cihazla Eşitle"_s, u"Cihazlara Veri Aktar"_s,
         u"Bilg Bilgilerini Cihazla Eşitleme İşlemi Onaylandı.Tebrikler ..!"_s},
        {u"Cihazdaki Bilgileri Programa Aktarma Modülü"_s,
         u"Cihazdaki Parmak İzi No -Adı - Soyadı Bilgilerini Programa Personel Kayıt Bilgilerine "
         u"Aktarır"_s,
         u"Bilgi Bilgilerini Cihazla Getir"_s, u"Cihazlara Veri Aktar"_s,
         u"Cihazdaki Bilgileri Programa Aktarma İşlemi Onaylandı.Tebrikler ..!"_s},
        {u"Cihazlara Veri Aktarma Modülü"_s, QString(), u"Cihaz Bilgilerini Aktar"_s,
         u"Cihazlara Veri Aktar"_s,
         u"Cihazlara Veri Aktarma Başlatma İşleminiz Onaylandı.Tebrikler ..!"_s},
        {u"Cihazdan Personel Bilgi Sil"_s, QString(), u"Cihaz Bilgi Sil"_s,
         u"Cihazdan Personel Parmak izi - Kart ve Şifre Bilg Sil"_s,
         u"Bilg Bilgilerini Cihazla Silme İşlemi Onaylandı.Tebrikler ..!"_s},
        {u"Seçilen Cihazdan Yönetici Kaldır"_s, QString(), u"Cihazdan Yönetici Kaldır"_s,
         u"Seçilen Cihazdan Yönetici Kaldır"_s,
         u"Cihazdan Yönetici Kaldırma İşleminiz Onaylandı.Tebrikler ..!"_s},
        {u"Seçilen Cihazdaki Tüm Bilgileri Sil"_s, QString(), u"Cihaz Bilgi Sil"_s,
         u"Seçilen Cihazdaki Tüm Bilgileri Sil"_s,
         u"Bilg Bilgilerini Cihazla Silme İşlemi Onaylandı.Tebrikler ..!"_s},
    }};
    // at() throws for a value outside the table instead of reading past it.
    return texts.at(size_t(screen));
}
