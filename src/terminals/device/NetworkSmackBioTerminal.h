#pragma once

#include "SmackBioTerminal.h"
#include "TerminalLink.h"
#include "TerminalTimeouts.h"

#include <QDeadlineTimer>
#include <QList>

// A SmackBio terminal reached over our protocol by TCP. The terminal keeps a read mark: each
// FetchLogRecord asks it for the next unread record, and the mark moves only at AcknowledgeLog,
// so a record the program never got hold of is delivered again. Nothing is deleted. The user
// list is copied here by LoadUserList.
class NetworkSmackBioTerminal : public SmackBioTerminal
{
public:
    explicit NetworkSmackBioTerminal(const TerminalTimeouts &timeouts = {});
    // See TerminalLink::setOpenGate.
    void setOpenGate(TerminalLink::OpenGate gate) { m_link.setOpenGate(std::move(gate)); }

    bool OpenTcpLink(int terminal, const QString &ipAddress, int port, int password) override;
    void CloseLink(int terminal) override;
    bool isLinkUp() const override { return m_link.isConnected(); }

    bool LoadLog(int terminal) override;
    bool FetchLogRecord(int terminal, int &terminalNumber, int &enrolNumber, int &secondTerminal,
                        int &modeValue, int &year, int &month, int &day, int &hour, int &minute,
                        int &second) override;
    qint64 lastRecordSerial() const override { return m_lastSerial; }
    bool AcknowledgeLog(int terminal) override;
    bool SignalCommand(int terminal, int command) override;
    QList<RefusedRecord> takeRefusedRecords() override;
    bool lastReadWhole() const override { return m_fetchWhole; }

    bool LoadUserList(int terminal) override;
    bool FetchUserEntry(int terminal, int &enrolNumber, int &secondTerminal, int &backupNumber,
                        int &privilege, int &enabled) override;
    bool PutUserName(int terminal, int enrolNumber, QString &name) override;
    bool GetEnrolment(int terminal, int enrolNumber, int terminalAgain, int backupNumber,
                      int &privilege, QByteArray &enrolmentData, int &password) override;
    bool PutEnrolment(int terminal, int enrolNumber, int terminalAgain, int backupNumber,
                      int privilege, QByteArray &enrolmentData, int password) override;
    bool RemoveEnrolment(int terminal, int enrolNumber, int terminalAgain,
                         int backupNumber) override;
    bool PutPrivilege(int terminal, int enrolNumber, int secondTerminal, int backupNumber,
                      int privilege) override;
    bool WipeTerminal(int terminal) override;
    bool PutCardNumber(int terminal, int enrolNumber, int backupNumber, int privilege,
                       int &reference, qint64 cardNumber) override;
    bool ReadClock(int terminal, QDateTime &time) override;
    bool SetClock(int terminal, const QDateTime &time) override;

    QString lastErrorText() const override;
    // The code of the last failure (see TerminalError), 0 after a success.
    int lastErrorCode() const;

private:
    struct Entry
    {
        int enrolNumber = 0, secondTerminal = 0, backupNumber = 0, privilege = 0, enabled = 0;
    };

    bool simple(const QString &op, const QJsonObject &args);

    TerminalLink m_link;
    // What the fetches after the last LoadLog may still take.
    qint64 m_fetchLeft = 0;
    qint64 m_fetchAnnounced = 0; // what the last LoadLog announced
    bool m_fetchWhole = true;
    qint64 m_fetchBytesLeft = 0;
    QDeadlineTimer m_fetchDeadline;
    QList<RefusedRecord> m_refused;
    qint64 m_lastSerial = 0;
    QList<Entry> m_entries;
    qsizetype m_entryPosition = 0;
};
