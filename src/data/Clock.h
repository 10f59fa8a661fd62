#pragma once

#include <QDate>
#include <QDateTime>

// "Today" as the computer sees it. The departed rule judges by the computer's date, not the
// terminal's, so tests hand in a fixed clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const { return QDate::currentDate(); }
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};
