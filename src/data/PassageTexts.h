#pragma once

#include <QString>
#include <QStringList>

// The words the passage log (ISLEM) is written in and read back by: the judging, the manual
// passages, the grids, the reports and the receipt all compare against these, so each is spelt
// in one place.
namespace PassageTexts {

// ISLEMTIPI of a passage, and DURUMU of a terminal that takes passages one way only.
QString entry();
QString exit();
// DURUMU of a terminal, as the terminal settings offer it: one way, both ways, or not set.
QStringList terminalDirections();

// ACIKLAMA: the verdict.
QString entryGranted();
QString exitGranted();
QString refused();
// KONU of a refusal: why.
QString noAllowance();
QString departed();
// KONU of a granted passage: what it was granted on.
QString passageAllowed();
QString toiletAllowed();
// BANKAAD (and OGUNADI, where the judging fills it) of a passage whose person has no account.
QString noAccount();

} // namespace PassageTexts
