#pragma once

#include <QString>

// One BAGLANTI row as the program reads it.
struct RegistryRow
{
    int sira = 0; // slot, also the machine number when polling
    int cihazNo = 0;
    QString cihazAdi; // copied into every passage
    QString bagTip;
    QString ipAdres;
    QString ipPort;
    int makineNo = 0;
    QString portNo; // reader kind: "Parmak İzi Okuyucu" or "Kart Okuyucu"
    int baudRate = 0;
    QString aciklama; // "Bağlandı" once connected
    QString durumu;   // direction of the terminal
    QString password; // family code
};
