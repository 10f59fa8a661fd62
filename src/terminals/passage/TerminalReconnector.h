#pragma once

#include "RegistryRow.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Clock;
class TerminalSet;

// Keeps the registry's network terminals connected and tells each row's connection state as it
// is. A terminal whose link is lost (it went away, restarted, timed out) or that could not be
// reached at the start is tried again: at once after a loss, then after 2, 4, 8 and 16 seconds
// and every 30 seconds from then on, until it answers. Each attempt runs on a thread of its own
// with a throwaway control, so a terminal that is away costs the polling thread nothing; only a
// terminal that answered is then connected on the caller's thread, which keeps the controls.
// Serial links are shown as they stand but not connected again.
//
// check() belongs before every tick, on the thread that polls; it never waits for an attempt.
class TerminalReconnector : public QObject
{
    Q_OBJECT
public:
    enum class State { Connected, Connecting, Down, Lent };
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kLongestRetryMs = 30000;

    // The wait before the next attempt after `failures` failed ones in a row (at least 1).
    static int retryDelayMs(int failures);
    // "Bağlandı" only for a link that works.
    static QString textOf(State state);

    TerminalReconnector(TerminalSet &terminals, const Clock &clock, QObject *parent = nullptr);
    // Waits for attempts still running.
    ~TerminalReconnector() override;

    // The registry as connect-all left it: a row whose link is up counts as connected, a network
    // terminal whose link is not is tried again after the first wait. Emits every row's state.
    // `tryAtOnce`: a row not up is tried at the next check() (a registry changed while running).
    void setRegistry(const QList<RegistryRow> &rows, bool tryAtOnce = false);
    // Notes lost links, takes the answers of finished attempts and starts the attempts that are
    // due. Emits stateChanged for every row whose state changed. While a screen has the
    // terminals (polling suspended, `mayConnect` false) lost links are only noted.
    void check(bool mayConnect = true);
    // The rows with this SIRA and family code were closed on purpose (for a screen that talks to
    // the terminal itself): they are shown as they are and left closed until setRegistry.
    void keepClosed(int sira, const QString &familyCode);
    // The rows at this address (TerminalLoans::addressOf) go to a screen: attempts are waited
    // for, their controls ended (closing the links) and they are left alone until giveBack().
    void lend(const QString &address);
    // The rows at this address come back and are connected again here; a network terminal that
    // does not answer is tried again from the next check() on.
    void giveBack(const QString &address);
    // Whether the control of slot `sira` of that kind serves a lent row.
    bool isLent(int sira, bool smackBio) const;
    // Blocks until every attempt started has finished; the next check() takes their answers.
    void waitForAttempts();

    State state(int row) const;
    QString stateText(int row) const { return textOf(state(row)); }
    // Attempts started for the row since setRegistry.
    int attempts(int row) const;

Q_SIGNALS:
    // The row with this SIRA and family code (BAGLANTI.PASSWORD) is now in the state `text`.
    void stateChanged(int sira, const QString &familyCode, const QString &text);

private:
    struct Attempt;
    struct Slot
    {
        bool managed = false; // a network terminal this keeps connected
        bool serial = false;  // a serial link: shown as it stands, not connected again
        bool lent = false;    // a screen has it: neither checked nor connected
        State state = State::Down;
        int failures = 0;
        int attempts = 0;
        QDateTime due;
        QDateTime attemptStarted; // the next wait counts from here
        std::unique_ptr<Attempt> attempt;
    };

    bool linkUp(const RegistryRow &row);
    bool connectControl(const RegistryRow &row);
    void startAttempt(int row);
    void finishAttempt(int row);
    void setState(int row, State state);

    TerminalSet &m_terminals;
    const Clock &m_clock;
    QList<RegistryRow> m_rows;
    std::vector<Slot> m_slots;
};
