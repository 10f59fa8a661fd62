#pragma once

#include "RecordTable.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

class AppSettings;
class Dialogs;
class SmackBioTerminal;
class ZkTerminal;

// The logic of the terminal settings screen: the BAGLANTI rows, the connection test that toggles
// between connecting and disconnecting, and the removal of a terminal's administrators.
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
                     ZkTerminal &testControl, ZkTerminal &adminControl,
                     SmackBioTerminal &smackBio);

    static QStringList columns();
    RecordTable &rows() { return m_rows; }

    // "Yeni Kayıt": appends a row with the next SIRA and the usual defaults; its index, or -1.
    int newRecord();
    // "Kaydet": stores `values` in row `index` with IPPORT set by the rule.
    bool save(int index, QVariantMap values);
    // "Sil", once the command bar has had it confirmed; true when the row was deleted.
    bool remove(int index);

    // "Bağlantıyı Test Et". Saves `values` into row `index` as "Kaydet" would (without its
    // message), then connects or, when connected, disconnects. Returns the message box lines.
    QList<Message> toggleTest(int index, QVariantMap values);
    bool isTestConnected() const { return m_testConnected; }

    // "Yöneticiyi Kaldır" on row `index`. A wrong module password ends the program.
    QList<Message> removeAdministrators(int index);

private:
    bool store(int index, QVariantMap &values);
    bool connectForTest(const QVariantMap &row);

    RecordTable m_rows;
    const AppSettings &m_settings;
    Dialogs &m_dialogs;
    ZkTerminal &m_test;
    ZkTerminal &m_admin;
    SmackBioTerminal &m_smackBio;
    bool m_testConnected = false;
    int m_disconnectMachine = 1;
};
