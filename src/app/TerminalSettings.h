#pragma once

#include "RecordScreen.h"

#include <QColor>
#include <QString>

class AppSettings;
class Dialogs;
class SmackBioTerminal;
class ZkTerminal;

// The logic of the terminal settings screen: the BAGLANTI records (a new row's defaults, the
// port rule on every write, the message after "Kaydet"), the connection test that toggles
// between connecting and disconnecting, and the removal of a terminal's administrators. Both
// act on the current record.
class TerminalSettings
{
public:
    // One line of the screen's message box.
    struct Message
    {
        QString text;
        QColor colour;
    };

    // The controls are the screen's own: one for the connection test, one for the
    // administrator removal, and the SmackBio control.
    TerminalSettings(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                     ZkTerminal &testControl, ZkTerminal &adminControl, SmackBioTerminal &smackBio);

    static QStringList columns();
    RecordScreen &records() { return m_records; }

    // "Bağlantıyı Test Et". Writes the current record as "Kaydet" would (without its message),
    // then connects or, when connected, disconnects. Returns the message box lines.
    QList<Message> toggleTest();
    bool isTestConnected() const { return m_testConnected; }

    // "Yöneticiyi Kaldır" on the current record. A wrong module password ends the program.
    QList<Message> removeAdministrators();

private:
    bool connectForTest(const QVariantMap &row);

    RecordScreen m_records;
    const AppSettings &m_settings;
    Dialogs &m_dialogs;
    ZkTerminal &m_test;
    ZkTerminal &m_admin;
    SmackBioTerminal &m_smackBio;
    bool m_testConnected = false;
    int m_disconnectMachine = 1;
};
