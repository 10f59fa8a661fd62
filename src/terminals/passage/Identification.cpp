/*
 * Interprets the raw parts of a terminal record, reporting unusable values through an invalid
 * QTime or false, and compares records.
 */
#include "Identification.h"

QTime Identification::time(bool withSeconds) const
{
    if (!QTime::isValid(hour, minute, second))
        return QTime();
    return QTime(hour, minute, withSeconds ? second : 0);
}

bool Identification::userNumberValue(int *value) const
{
    bool ok = false;
    const int number = userNumber.trimmed().toInt(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

bool Identification::normaliseUserNumber()
{
    int number = 0;
    if (!userNumberValue(&number))
        return false;
    userNumber = QString::number(number);
    return true;
}

bool Identification::hasStorableDateTime() const
{
    // QDate accepts years beyond this range, so validity alone would not do.
    return year >= 1 && year <= 9999 && date().isValid() && time(true).isValid();
}

bool Identification::sameRecord(const Identification &other) const
{
    Identification a = *this, b = other;
    if (a.serial != 0 && b.serial != 0)
        return a == b;
    // With a serial on one side only, 7 against 0 say, the remaining fields decide.
    a.serial = b.serial = 0;
    return a == b;
}
