#pragma once

#include "ReceiptFigures.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// The receipt's data step: after a passage row is saved, decides whether a receipt is due and
// reads the figures it shows. Reads only; it runs in whatever transaction the connection has.
class ReceiptData
{
public:
    explicit ReceiptData(QSqlDatabase db);

    // A receipt is due for a granted entry of a known person when the institution's switch
    // (KOOPERATIF.FAIZTIPI) is "True".
    static bool isDue(const QString &personCode, const QString &description,
                      const QVariant &receiptSwitch);
    // ISLEM.ILGILIKISIKOD as the person's number (KART.SIRA), or nothing when it is not a whole
    // number that fits the columns that refer to it.
    static std::optional<int> personNumber(const QString &personCode);

    // The figures for the current ISLEM row (its ILGILIKISIKOD and ACIKLAMA): nothing when no
    // receipt is due; loads count when `today` lies in their date range. When a read fails,
    // returns nothing and puts a Turkish message with the database's text into `error`.
    std::optional<ReceiptFigures> read(const QString &personCode, const QString &description,
                                       const QVariant &receiptSwitch, QDate today,
                                       QString *error = nullptr) const;

private:
    QSqlDatabase m_db;
};
