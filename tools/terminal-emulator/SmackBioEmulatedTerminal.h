#pragma once

#include "EmulatedTerminal.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// A SmackBio terminal: users with enrolment items by backup number (0 to 9 fingers, 10 the
// password, 11 the card), and an attendance log with a read mark. Fetched records are delivered
// again until the program acknowledges them; they stay on the terminal.
class SmackBioEmulatedTerminal : public EmulatedTerminal
{
public:
    SmackBioEmulatedTerminal();

    QString family() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &state, QString &error) override;
    QStringList userLines() const override;
    bool present(const PresentRequest &request, QString &error) override;
    bool enrol(const EnrolRequest &request, QString &error) override;

protected:
    std::optional<QJsonObject> handleOwn(const QString &op, JsonArgs &args,
                                         TerminalSession &session, bool &changed) override;

private:
    struct Item
    {
        int privilege = 0;
        QByteArray data;
        int password = 0;
    };
    struct User
    {
        int enrol = 0;
        QString name;
        bool enabled = true;
        QMap<int, Item> items;
    };
    struct Record
    {
        PresentRequest fields;
        int enrol = 0;
        int terminal = 0; // 0: the terminal number the reader asks with
        int secondTerminal = 1;
        qint64 serial = 0; // 0: a record kept from a state file that numbered none
    };

    static QJsonValue recordJson(const Record &r, int terminal);
    User *findUser(int enrol);
    User &userFor(int enrol);

    QList<User> m_users;
    QList<Record> m_log;
    qsizetype m_readMark = 0; // records before it were delivered and acknowledged
    qint64 m_nextSerial = 1;  // the serial of the next record, kept in the state file
};
