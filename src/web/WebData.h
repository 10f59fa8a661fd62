#pragma once

#include "InsideNow.h"
#include "TerminalHealth.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantHash>

#include <optional>

class Clock;
class TerminalHealthStats;

// What the web view's pages show, read on the web view's own connection. Nothing here writes.
class WebData
{
public:
    // Today's passages shown at most; the page says when there are more.
    static constexpr int kPassageRows = 1000;
    // The persons inside are read again at most this often, however many pages ask.
    static constexpr int kInsideFreshMs = 400;

    struct Passage
    {
        qint64 sirakod = 0;
        QString kind;       // ISLEMTIPI: "Giriş" or "Çıkış"
        QString name;       // ILGILIKISIAD
        QString department; // DEPARTMAN
        QString terminal;   // TUR1
        QTime time;         // GELISSAAT or CIKISSAAT
        QString verdict;    // ACIKLAMA
    };
    struct Holder
    {
        QString machine;
        qint64 process = 0;
        QDateTime lastTick;
        int linked = 0;
        int terminals = 0;
    };

    // `stats` is the service's own, which its passage work fills; none outside a service.
    WebData(QSqlDatabase db, const Clock &clock, int overstayMinutes, TerminalHealthStats *stats);

    std::optional<QList<InsideNow::Visit>> inside(QString *error);
    // The newest of today's passages first; `more` tells whether older ones were left out.
    std::optional<QList<Passage>> todaysPassages(bool *more, QString *error);
    std::optional<QList<QVariantHash>> dailyList(QDate date, QString *error);
    std::optional<QList<TerminalHealth::Row>> terminals(QString *error);
    // Who polls the terminals now, from the lease row; none when nobody holds it.
    std::optional<Holder> holder();

    QSqlDatabase database() const { return m_db; }
    int overstayMinutes() const { return m_overstayMinutes; }

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
    int m_overstayMinutes;
    TerminalHealthStats *m_stats;
    InsideNow::Tracker m_tracker;
    QList<InsideNow::Visit> m_visits;
    QElapsedTimer m_visitsAge;
};
