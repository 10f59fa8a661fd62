#pragma once

#include "RefusedRecord.h"
#include "TerminalNotices.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One SmackBio terminal, with the operations the program calls under their established names and
// argument order; the terminal number is the first argument. Backup numbers 0 to 9 are fingers,
// 10 the password and 11 the card; 12 in RemoveEnrolment means everything. Every call is bounded
// by a timeout; a failed call returns false.
class SmackBioTerminal : public TerminalNotices
{
public:
    virtual ~SmackBioTerminal() = default;

    virtual bool OpenTcpLink(int terminal, const QString &ipAddress, int port, int password) = 0;
    virtual void CloseLink(int terminal) = 0;
    // Whether the link to the terminal is up: false once a call found it lost or timed out.
    virtual bool isLinkUp() const = 0;

    // True when unread attendance records are ready. FetchLogRecord delivers them in order; they
    // stay unread, and come again at the next LoadLog, until AcknowledgeLog. One load
    // delivers a bounded part of a long log; the rest waits for the next load.
    virtual bool LoadLog(int terminal) = 0;
    virtual bool FetchLogRecord(int terminal, int &terminalNumber, int &enrolNumber,
                                int &secondTerminal, int &modeValue, int &year, int &month,
                                int &day, int &hour, int &minute, int &second)
        = 0;
    // The number the terminal gave the record FetchLogRecord returned last, unique and rising
    // per terminal; 0 when the terminal numbers none.
    virtual qint64 lastRecordSerial() const { return 0; }
    // Marks every record fetched on this link as read: the program holds them now.
    virtual bool AcknowledgeLog(int terminal) = 0;
    virtual bool SignalCommand(int terminal, int command) = 0;
    // The records fetched since the last LoadLog that could not be read as records, each once;
    // FetchLogRecord passes them over. AcknowledgeLog lets them go with the others.
    virtual QList<RefusedRecord> takeRefusedRecords() { return {}; }
    // Whether the fetches since the last LoadLog delivered all it announced, not a part
    // bounded short of it.
    virtual bool lastReadWhole() const { return true; }

    virtual bool LoadUserList(int terminal) = 0;
    // False at the end of the list.
    virtual bool FetchUserEntry(int terminal, int &enrolNumber, int &secondTerminal,
                                int &backupNumber, int &privilege, int &enabled)
        = 0;
    virtual bool PutUserName(int terminal, int enrolNumber, QString &name) = 0;
    // True when the item exists. The enrolment data is passed through as received.
    virtual bool GetEnrolment(int terminal, int enrolNumber, int terminalAgain, int backupNumber,
                              int &privilege, QByteArray &enrolmentData, int &password)
        = 0;
    virtual bool PutEnrolment(int terminal, int enrolNumber, int terminalAgain, int backupNumber,
                              int privilege, QByteArray &enrolmentData, int password)
        = 0;
    virtual bool RemoveEnrolment(int terminal, int enrolNumber, int terminalAgain, int backupNumber)
        = 0;
    virtual bool PutPrivilege(int terminal, int enrolNumber, int secondTerminal, int backupNumber,
                              int privilege)
        = 0;
    virtual bool WipeTerminal(int terminal) = 0;
    // The card number keeps its low 32 bits, as a terminal stores it.
    virtual bool PutCardNumber(int terminal, int enrolNumber, int backupNumber, int privilege,
                               int &reference, qint64 cardNumber)
        = 0;

    // The terminal's own clock, which stamps its records (local date and time, whole seconds).
    // False, `time` untouched, when it cannot be read.
    virtual bool ReadClock(int terminal, QDateTime &time) = 0;
    virtual bool SetClock(int terminal, const QDateTime &time) = 0;

    virtual QString lastErrorText() const = 0;
};
