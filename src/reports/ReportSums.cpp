/*
 * Adds up chosen fields over rows and hands the totals back as "SUM:" values. The constructor and
 * clear() seed a zero sum for every field, so values() has them all even when no row was added.
 * add() picks the kind of sum from the value's type.
 */
#include "ReportSums.h"

#include "ReportFormat.h"

#include <QTime>

using namespace Qt::StringLiterals;

ReportSums::ReportSums(const QStringList &fields)
    : m_fields(fields)
{
    clear();
}

void ReportSums::clear()
{
    m_sums.clear();
    for (const QString &field : m_fields)
        m_sums.insert(field, Sum{});
}

void ReportSums::add(const QVariantHash &row)
{
    for (const QString &field : m_fields) {
        const QVariant value = row.value(field);
        if (value.isNull())
            continue;
        // Null values leave the sum alone. Visits of 20:00:00 and 05:30:00 make 91800 seconds,
        // past what a time of day can hold.
        Sum &sum = m_sums[field];
        if (value.metaType().id() == QMetaType::QTime) {
            // A visit's length is kept as a time of day; its total is a length, not a time.
            sum.times = true;
            sum.seconds += QTime(0, 0).secsTo(value.toTime());
        } else {
            sum.number += value.toDouble();
        }
    }
}

QVariantHash ReportSums::values() const
{
    QVariantHash out;
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        const Sum &sum = it.value();
        out.insert(u"SUM:"_s + it.key(), sum.times
                                             ? QVariant(ReportFormat::duration(sum.seconds))
                                             : QVariant(ReportFormat::roundMoney(sum.number)));
    }
    return out;
}
