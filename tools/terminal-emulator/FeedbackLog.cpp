/*
 * Collects feedback calls into decisions and judges the newest one again after each call added to
 * it. The public signal methods choose between start(), which opens a new decision, and append(),
 * which extends the open one. m_open tells whether the last entry of m_decisions may still grow;
 * finished decisions stay in the list unchanged.
 */
#include "FeedbackLog.h"

using namespace Qt::StringLiterals;

QString FeedbackLog::Call::text() const
{
    QStringList values;
    for (int a : args)
        values.append(QString::number(a));
    return name + u'(' + values.join(u',') + u')';
}

QString FeedbackLog::Decision::line() const
{
    QStringList parts{opened ? u"opened"_s : u"shut"_s};
    for (const Call &call : calls)
        parts.append(call.text());
    return parts.join(u' ');
}

FeedbackLog::FeedbackLog(Family family)
    : m_family(family)
{
}

void FeedbackLog::start(const Call &call)
{
    m_decisions.append(Decision{{call}, false});
    judge(m_decisions.last());
    m_open = true;
}

void FeedbackLog::append(const Call &call)
{
    if (!m_open) {
        start(call);
        return;
    }
    m_decisions.last().calls.append(call);
    judge(m_decisions.last());
}

// Worked out afresh from the whole call list, which start() guarantees is not empty. The number in
// the first call must return in the later ones, so calls for different machines or terminals never
// open together.
void FeedbackLog::judge(Decision &d) const
{
    const auto is = [&d](int i, const QString &name, QList<int> args) {
        return i < d.calls.size() && d.calls.at(i).name == name && d.calls.at(i).args == args;
    };
    if (m_family == Family::Zk) {
        const int m = d.calls.first().args.value(0);
        d.opened = is(0, u"SignalState"_s, {m, 0}) && is(1, u"SignalCode"_s, {0})
                   && is(2, u"SignalState"_s, {m, 1});
    } else {
        const int t = d.calls.first().args.value(0);
        // The exact size matters here, while the Zk rule looks at the first three calls only and
        // lets a later SignalExtra follow without shutting the turnstile.
        d.opened = d.calls.size() == 3 && is(0, u"SignalCommand"_s, {t, 2})
                   && is(1, u"SignalCommand"_s, {t, 1}) && is(2, u"SignalCommand"_s, {t, 2});
    }
}

void FeedbackLog::signalState(int machine, int state)
{
    const Call call{u"SignalState"_s, {machine, state}};
    if (state == 0)
        start(call);
    else
        append(call);
}

void FeedbackLog::signalCode(int code)
{
    append({u"SignalCode"_s, {code}});
}

void FeedbackLog::signalExtra(int value)
{
    append({u"SignalExtra"_s, {value}});
}

void FeedbackLog::signalCommand(int terminal, int command)
{
    const Call call{u"SignalCommand"_s, {terminal, command}};
    const QList<Call> *open = m_open ? &m_decisions.last().calls : nullptr;
    const auto commands = [open] {
        QList<int> values;
        for (const Call &c : *open)
            values.append(c.args.value(1));
        return values;
    };
    // 2 continues an open "2, 1" and begins a decision otherwise; 1 continues a lone 2.
    if (open
        && ((command == 2 && commands() == QList<int>{2, 1})
            || (command == 1 && commands() == QList<int>{2}))) {
        append(call);
        if (m_decisions.last().opened)
            m_open = false;
        return;
    }
    start(call);
}

void FeedbackLog::endDecision()
{
    m_open = false;
}

QStringList FeedbackLog::lines() const
{
    QStringList result;
    for (const Decision &d : m_decisions)
        result.append(d.line());
    return result;
}
