#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The feedback a terminal received, grouped into turnstile decisions. A ZKTeco decision starts
// with SignalState(m,0) and opens the turnstile when SignalCode(0) and SignalState(m,1) follow;
// a SmackBio decision starts with SignalCommand 2 and opens on 2, 1, 2. Anything else keeps the
// turnstile shut. A decision ends when the next one starts, when the terminal gets any request
// that is not feedback, or when the connection that sent it closes; SignalExtra belongs to the
// decision still open, or stands alone as a shut line when none is.
class FeedbackLog
{
public:
    enum class Family { Zk, SmackBio };

    struct Call
    {
        QString name;
        QList<int> args;
        QString text() const;
    };
    struct Decision
    {
        QList<Call> calls;
        bool opened = false;
        QString line() const; // "opened SignalState(1,0) SignalCode(0) SignalState(1,1)"
    };

    explicit FeedbackLog(Family family);

    void signalState(int machine, int state);
    void signalCode(int code);
    void signalExtra(int value);
    void signalCommand(int terminal, int command);
    // Ends the decision being made, if any.
    void endDecision();

    const QList<Decision> &decisions() const { return m_decisions; }
    QStringList lines() const;

private:
    void start(const Call &call);
    void append(const Call &call);
    void judge(Decision &decision) const;

    Family m_family;
    QList<Decision> m_decisions;
    bool m_open = false;
};
