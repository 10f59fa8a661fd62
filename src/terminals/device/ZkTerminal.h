#pragma once

#include "RefusedRecord.h"
#include "TerminalNotices.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One ZKTeco-family terminal ("ZKSOFTWARE", "MAGICPASS", card readers), with the operations the
// program calls under their established names and in their established argument order. "machine"
// is the terminal's machine number. Implementations never block without a bound: every connect
// and request has a timeout, and a failed or timed-out call returns false (or leaves its out
// values untouched) and is explained by ReadLastError / lastErrorText.
class ZkTerminal : public TerminalNotices
{
public:
    virtual ~ZkTerminal() = default;

    // Set before ConnectSerial.
    int CommPort = 0;

    virtual bool ConnectNetwork(const QString &ipAddress, int port) = 0;
    virtual bool ConnectSerial(int comPort, int machine, int baudRate) = 0;
    virtual void Disconnect() = 0;
    // Whether the link to the terminal is up: false once a call found it lost or timed out.
    virtual bool isLinkUp() const = 0;
    virtual bool RefreshTerminal(int machine) = 0;
    virtual bool PreConnect(int machine, int flag) = 0;
    virtual bool AfterConnect(int machine, int a, int b) = 0;
    virtual void ReadLastError(int &errorCode) = 0;

    // Takes a snapshot of the terminal's passage records for NextLogRecord(Numeric). A read may
    // take only the oldest part of a long log; the rest stays on the terminal for the next read.
    virtual bool ReadLogToBuffer(int machine) = 0;
    // False when no record is left in the snapshot.
    virtual bool NextLogRecord(int machine, QString &userNumber, int &verifyMode, int &inOutState,
                               int &year, int &month, int &day, int &hour, int &minute, int &second,
                               int &workCode)
        = 0;
    // The card-reader form: integer user number, no seconds.
    virtual bool NextLogRecordNumeric(int machine, int &terminalNumber, int &userNumber,
                                      int &enrolTerminal, int &verifyMode, int &inOutState,
                                      int &year, int &month, int &day, int &hour, int &minute)
        = 0;
    // The number the terminal gave the record NextLogRecord(Numeric) returned last, unique and
    // rising per terminal; 0 when the terminal numbers none.
    virtual qint64 lastRecordSerial() const { return 0; }
    // Deletes the passage records of the last ReadLogToBuffer on the terminal (every record when
    // there was none); records it did not take stay.
    virtual bool ClearLog(int machine) = 0;
    // The records of the last read that could not be read as records (or, by
    // NextLogRecordNumeric, whose user number is no integer), each once; NextLogRecord and
    // NextLogRecordNumeric pass them over. ClearLog deletes them with the others.
    virtual QList<RefusedRecord> takeRefusedRecords() { return {}; }
    // Whether the last ReadLogToBuffer took the whole log, not a part bounded short of it.
    virtual bool lastReadWhole() const { return true; }

    // Feedback: SignalState(m,0), SignalCode(0), SignalState(m,1) opens the turnstile;
    // SignalState(m,0), SignalCode(2) keeps it shut.
    virtual bool SignalState(int machine, int state) = 0;
    virtual bool SignalCode(int code) = 0;
    virtual bool SignalExtra(int value) = 0;

    virtual bool ReadUsersToBuffer(int machine) = 0;
    virtual bool ReadTemplatesToBuffer(int machine) = 0;
    // False at the end of the user list.
    virtual bool NextUser(int machine, QString &userNumber, QString &name, QString &password,
                          int &privilege, bool &enabled)
        = 0;
    virtual bool WriteUser(int machine, const QString &userNumber, const QString &name,
                           const QString &password, int privilege, bool enabled)
        = 0;
    // Card number of the user last fetched by NextUser.
    virtual void ReadCardNumber(QString &cardNumber) = 0;
    // Card number that the next WriteUser stores with the user.
    virtual void SetCardNumber(const QString &cardNumber) = 0;
    virtual bool ReadTemplate(int machine, const QString &userNumber, int fingerIndex,
                              QString &templateText, int &length)
        = 0;
    virtual bool WriteTemplate(int machine, const QString &userNumber, int fingerIndex,
                               const QString &templateText)
        = 0;
    virtual bool DeleteUserData(int machine, const QString &userNumber, int machine2, int what) = 0;
    virtual bool ClearAllData(int machine) = 0;

    // The terminal's own clock, which stamps its records (local date and time, whole seconds).
    // False, `time` untouched, when it cannot be read.
    virtual bool ReadClock(int machine, QDateTime &time) = 0;
    virtual bool SetClock(int machine, const QDateTime &time) = 0;

    // Why the last call failed, in words (empty after a success).
    virtual QString lastErrorText() const = 0;
};
