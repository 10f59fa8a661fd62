#pragma once

#include "TableReport.h"

#include <QImage>

// Two companies over two pages, with letters of every kind the exports must carry, for the tests
// of the exports and the preview.
inline PreparedReport sampleReport()
{
    using namespace Qt::StringLiterals;
    TableReport report;
    report.name = u"Geçiş Listesi"_s;
    report.titleLines = {u"PERSONEL LİSTESİ"_s};
    report.columns = {{u"Ad Soyad"_s, u"[ADI] [SOYADI]"_s, 3},
                      {u"Konu"_s, u"[KONU]"_s, 2},
                      {u"Giriş Saati"_s, u"[GELISSAAT]"_s, 1}};
    TableReport::Group company;
    company.field = u"SIRKETI"_s;
    company.headerLines = {{u"Şirketi : [SIRKETI]"_s}};
    report.groups = {company};
    report.summary = u"[COUNT] Adet İşlem"_s;
    QList<QVariantHash> rows;
    for (int i = 1; i <= 50; ++i)
        rows.append({{u"SIRKETI"_s, i <= 30 ? u"Çağlayan"_s : u"Öztürk"_s},
                     {u"ADI"_s, u"Ayşe"_s},
                     {u"SOYADI"_s, u"Işık %1"_s.arg(i)},
                     // A separator and quotes inside a value must not split the CSV field.
                     {u"KONU"_s, i == 1 ? u"mola; \"kısa\""_s : QString()},
                     {u"GELISSAAT"_s, QTime(8, 0).addSecs(60 * i)}});
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    return report.prepare({u"VELİNDO GIDA A.Ş."_s, logo, QDate(2026, 3, 5)}, rows);
}
