#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// How reports and receipts write values: Turkish number style, dates as dd.MM.yyyy.
namespace ReportFormat {

// Money in Turkish style with two decimals and the currency: 1234.5 gives "1.234,50 TL".
QString money(double amount);
// Rounds an amount to whole kuruş, so that sums of floating columns print and subtract cleanly.
double roundMoney(double amount);

// A length of time as hours:minutes:seconds, the hours going on past 24: 90600 gives "25:10:00".
QString duration(qint64 seconds);

// A value as a report prints it: dates and times as the grids show them, numbers in Turkish
// style without trailing zeros, null as empty, anything else as its text.
QString valueText(const QVariant &value);

} // namespace ReportFormat
