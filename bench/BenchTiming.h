#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

// Several runs of one piece of work, as median and spread: other builds share the machine, so a
// single run says little.
struct RunTimes
{
    double median = 0; // milliseconds
    double fastest = 0;
    double slowest = 0;

    QString text() const
    {
        return QStringLiteral("median %1 ms (%2 to %3)")
            .arg(median, 0, 'f', 1)
            .arg(fastest, 0, 'f', 1)
            .arg(slowest, 0, 'f', 1);
    }
};

// Times `runs` runs of `work`, each after an untimed `before` when given; nothing when a run
// fails.
inline std::optional<RunTimes> timeRuns(int runs, const std::function<bool()> &work,
                                        const std::function<bool()> &before = {})
{
    QList<double> times;
    for (int i = 0; i < std::max(1, runs); ++i) {
        if (before && !before())
            return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return std::nullopt;
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return RunTimes{times.at(times.size() / 2), times.first(), times.last()};
}
