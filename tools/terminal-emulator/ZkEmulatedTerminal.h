#pragma once

#include "EmulatedTerminal.h"

#include <QList>
#include <QMap>

// A ZKTeco-family terminal: users with card and finger templates, and a passage log that
// ReadLog copies and ClearLog empties of what the reader took. It serves card readers as well:
// the same log, read as numeric records.
class ZkEmulatedTerminal : public EmulatedTerminal
{
public:
    ZkEmulatedTerminal();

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
    struct User
    {
        QString number, name, password, card;
        int privilege = 0;
        bool enabled = true;
        QMap<int, QString> templates; // by finger 0 to 9
    };
    struct Record
    {
        qint64 id = 0;
        PresentRequest fields;
        int terminal = 0; // 0: the machine number the reader asks with
        int enrolTerminal = 1;
    };

    User *findUser(const QString &number);
    static QJsonValue recordJson(const Record &record, int machine);

    QList<User> m_users;
    QList<Record> m_log;
    qint64 m_nextId = 1;
};
