#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantHash>

// Running sums of some values over the rows of a group, for a footer's "[SUM:NAME]".
class ReportSums
{
public:
    explicit ReportSums(const QStringList &fields = {});

    void add(const QVariantHash &row);
    void clear();
    // "SUM:NAME" for every field: a number, or for times of day their total as hours:minutes:
    // seconds.
    QVariantHash values() const;

private:
    struct Sum
    {
        double number = 0;
        qint64 seconds = 0;
        bool times = false;
    };
    QStringList m_fields;
    QHash<QString, Sum> m_sums;
};
