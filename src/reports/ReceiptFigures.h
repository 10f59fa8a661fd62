#pragma once

#include <QString>

// What a passage receipt shows about the person, read by ReceiptData.
struct ReceiptFigures
{
    QString firstName; // KART.ADI
    QString lastName;  // KART.SOYADI
    double loaded = 0; // money loads valid on the day, in whole kuruş
    double spent = 0;  // all the person's passage prices, in whole kuruş
    double balance() const { return loaded - spent; }
};
