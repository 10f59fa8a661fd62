#pragma once

#include "TerminalLink.h"
#include "TerminalTimeouts.h"
#include "ZkTerminal.h"

#include <QList>

// A ZKTeco-family terminal reached over our protocol, by TCP or over a serial line. The log and
// the user list are copied into this object by ReadLogToBuffer and ReadUsersToBuffer, so that
// records cleared on the terminal right after the read stay here until they are fetched.
class NetworkZkTerminal : public ZkTerminal
{
public:
    explicit NetworkZkTerminal(const TerminalTimeouts &timeouts = {},
                               SerialDeviceMap serialDevices = defaultSerialDevice);
    // See TerminalLink::setOpenGate.
    void setOpenGate(TerminalLink::OpenGate gate) { m_link.setOpenGate(std::move(gate)); }

    bool ConnectNetwork(const QString &ipAddress, int port) override;
    bool ConnectSerial(int comPort, int machine, int baudRate) override;
    void Disconnect() override;
    bool isLinkUp() const override { return m_link.isConnected(); }
    bool RefreshTerminal(int machine) override;
    bool PreConnect(int machine, int flag) override;
    bool AfterConnect(int machine, int a, int b) override;
    void ReadLastError(int &errorCode) override;

    bool ReadLogToBuffer(int machine) override;
    bool NextLogRecord(int machine, QString &userNumber, int &verifyMode, int &inOutState,
                       int &year, int &month, int &day, int &hour, int &minute, int &second,
                       int &workCode) override;
    bool NextLogRecordNumeric(int machine, int &terminalNumber, int &userNumber, int &enrolTerminal,
                              int &verifyMode, int &inOutState, int &year, int &month, int &day,
                              int &hour, int &minute) override;
    qint64 lastRecordSerial() const override { return m_lastSerial; }
    bool ClearLog(int machine) override;
    QList<RefusedRecord> takeRefusedRecords() override;
    bool lastReadWhole() const override { return m_logWhole; }

    bool SignalState(int machine, int state) override;
    bool SignalCode(int code) override;
    bool SignalExtra(int value) override;

    bool ReadUsersToBuffer(int machine) override;
    bool ReadTemplatesToBuffer(int machine) override;
    bool NextUser(int machine, QString &userNumber, QString &name, QString &password,
                  int &privilege, bool &enabled) override;
    bool WriteUser(int machine, const QString &userNumber, const QString &name,
                   const QString &password, int privilege, bool enabled) override;
    void ReadCardNumber(QString &cardNumber) override;
    void SetCardNumber(const QString &cardNumber) override;
    bool ReadTemplate(int machine, const QString &userNumber, int fingerIndex,
                      QString &templateText, int &length) override;
    bool WriteTemplate(int machine, const QString &userNumber, int fingerIndex,
                       const QString &templateText) override;
    bool DeleteUserData(int machine, const QString &userNumber, int machine2, int what) override;
    bool ClearAllData(int machine) override;
    bool ReadClock(int machine, QDateTime &time) override;
    bool SetClock(int machine, const QDateTime &time) override;

    QString lastErrorText() const override;

private:
    struct LogRecord
    {
        QString userNumber;
        QString text; // as the terminal sent it
        int terminal = 0, enrolTerminal = 0, verifyMode = 0, inOut = 0, workCode = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        qint64 serial = 0;
    };
    struct User
    {
        QString number, name, password, card;
        int privilege = 0;
        bool enabled = true;
    };

    // Sends a request and reports just whether it succeeded.
    bool simple(const QString &op, const QJsonObject &args);
    bool takeLogRecord(LogRecord &record);

    TerminalLink m_link;
    SerialDeviceMap m_serialDevices;
    QList<LogRecord> m_log;
    qsizetype m_logPosition = 0;
    qint64 m_lastSerial = 0;
    qsizetype m_logTaken = -1; // records the last read took from the terminal; -1: no read
    // Filled by ReadLogToBuffer and by NextLogRecordNumeric, emptied by takeRefusedRecords and by
    // the next log read.
    QList<RefusedRecord> m_refused;
    bool m_logWhole = true;
    QList<User> m_users;
    qsizetype m_userPosition = 0;
    // Card of the user that NextUser returned last.
    QString m_lastCard;
    // Waits for the next WriteUser and counts just while m_hasPendingCard is set.
    QString m_pendingCard;
    bool m_hasPendingCard = false;
};
