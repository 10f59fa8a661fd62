/*
 * Gathers what the web pages show from one database connection, taking date and time from the
 * given clock. An empty optional means that no answer could be given, as opposed to an empty list,
 * which means no rows. Only inside() keeps its result between calls.
 */
#include "WebData.h"

#include "Clock.h"
#include "PassageReport.h"
#include "TerminalHealthStats.h"
#include "TerminalRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

WebData::WebData(QSqlDatabase db, const Clock &clock, int overstayMinutes,
                 TerminalHealthStats *stats)
    : m_db(std::move(db))
    , m_clock(clock)
    , m_overstayMinutes(overstayMinutes)
    , m_stats(stats)
{
}

std::optional<QList<InsideNow::Visit>> WebData::inside(QString *error)
{
    // Calls close together share one result, so frequent page loads do not each refresh the
    // tracker. A failed refresh leaves m_visits and its age untouched, and the next call tries
    // again.
    if (m_visitsAge.isValid() && m_visitsAge.elapsed() < kInsideFreshMs)
        return m_visits;
    QList<InsideNow::Visit> visits;
    if (!m_tracker.refresh(m_db, m_clock.now(), m_overstayMinutes, &visits, error))
        return std::nullopt;
    m_visits = visits;
    m_visitsAge.start();
    return m_visits;
}

std::optional<QList<WebData::Passage>> WebData::todaysPassages(bool *more, QString *error)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Asks for one row more than is shown: if it arrives, there are further passages. The highest
    // SIRAKOD comes first, so the limit cuts off the lowest ones.
    query.prepare(u"SELECT FIRST %1 SIRAKOD, ISLEMTIPI, ILGILIKISIAD, DEPARTMAN, TUR1, "
                  "GELISSAAT, CIKISSAAT, ACIKLAMA FROM ISLEM WHERE TARIH = ? "
                  "ORDER BY SIRAKOD DESC"_s.arg(kPassageRows + 1));
    query.addBindValue(m_clock.today());
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<Passage> rows;
    while (query.next()) {
        // The extra row only sets `more`; it is never returned.
        if (rows.size() == kPassageRows) {
            if (more)
                *more = true;
            break;
        }
        Passage p;
        p.sirakod = query.value(0).toLongLong();
        p.kind = query.value(1).toString().trimmed();
        p.name = query.value(2).toString().trimmed();
        p.department = query.value(3).toString().trimmed();
        p.terminal = query.value(4).toString().trimmed();
        // The arrival time is used when there is one, otherwise the departure time.
        p.time = query.value(5).isNull() ? query.value(6).toTime() : query.value(5).toTime();
        p.verdict = query.value(7).toString().trimmed();
        rows.append(p);
    }
    if (more && rows.size() < kPassageRows)
        *more = false;
    return rows;
}

std::optional<QList<QVariantHash>> WebData::dailyList(QDate date, QString *error)
{
    return PassageReport::dailyRowsUnsaved(m_db, date, m_clock, error);
}

std::optional<QList<TerminalHealth::Row>> WebData::terminals(QString *error)
{
    QList<RegistryRow> registry;
    if (!TerminalRegistry::load(m_db, &registry, error))
        return std::nullopt;
    // Without statistics the link state comes from the registry text alone: a terminal counts as
    // connected only when its trimmed `aciklama` is exactly "Bağlandı".
    if (!m_stats) {
        QList<TerminalHealth::Row> rows;
        for (const RegistryRow &terminal : registry)
            rows.append({terminal, terminal.aciklama.trimmed() == u"Bağlandı"_s, false, {}});
        return rows;
    }
    // The page only reads what the passage work noted; it never talks to a terminal.
    const TerminalHealth health([](const auto &) {}, *m_stats, m_clock);
    return health.rows(registry);
}

std::optional<WebData::Holder> WebData::holder()
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // A failed query, an empty table and a blank SAHIP all mean no holder, and the caller cannot
    // tell them apart. The order of the tests matters, since value() may be read only after next()
    // has reached a row.
    if (!query.exec(u"SELECT SAHIP, MAKINE, SUREC, SONTIK, BAGLI, TERMINALSAYISI FROM "
                    "TERMINALKIRASI"_s)
        || !query.next() || query.value(0).toString().trimmed().isEmpty())
        return std::nullopt;
    Holder h;
    h.machine = query.value(1).toString().trimmed();
    h.process = query.value(2).toLongLong();
    h.lastTick = query.value(3).toDateTime();
    h.linked = query.value(4).toInt();
    h.terminals = query.value(5).toInt();
    return h;
}
