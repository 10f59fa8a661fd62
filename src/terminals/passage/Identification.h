#pragma once

#include "Session.h"

#include <QDate>
#include <QString>
#include <QTime>

// One identification as a terminal reported it, before anything is judged. The values are kept
// exactly as they came, so that a record can be journaled and replayed unchanged.
struct Identification
{
    TerminalFamily family = TerminalFamily::ZkTeco; // the cycle that read it
    int slot = 0;                                   // BAGLANTI.SIRA
    QString userNumber;                             // KART.KARTNO as the terminal sent it
    int inOut = 0;                                  // 0 entry, anything else exit
    int verifyMode = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The number the terminal gave the record, unique and rising per terminal; 0 when the
    // terminal numbers none.
    qint64 serial = 0;

    bool operator==(const Identification &) const = default;

    QDate date() const { return QDate(year, month, day); }
    // Invalid when the parts are not a time of day.
    QTime time(bool withSeconds) const;
    // The user number as a whole number; false when it is not one (it then matches nobody).
    bool userNumberValue(int *value) const;
    // Reads the user number whole, blanks and leading zeros allowed, and keeps it in its plain
    // form ("0025 " becomes "25"); false, unchanged, when it is no whole number that a person's
    // number (32 bits) can hold.
    bool normaliseUserNumber();
    // A date and time that can be read and that the database can store (years 1 to 9999).
    bool hasStorableDateTime() const;
    // Whether `other` is the same terminal record: the same serial when both have one, the same
    // values otherwise (a terminal without serials cannot tell two identical records apart).
    bool sameRecord(const Identification &other) const;
};
