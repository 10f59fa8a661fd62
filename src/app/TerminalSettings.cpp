#include "TerminalSettings.h"

#include "Dialogs.h"
#include "ModulePassword.h"
#include "PassageTexts.h"
#include "SmackBioTerminal.h"
#include "TerminalRules.h"
#include "ZkTerminal.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
const auto kCaption = u"Cihaz Bağlantı Ayarları"_s;
constexpr int kZkPort = 4370;
constexpr int kSmackBioPort = 5005;
} // namespace

namespace {
RecordScreen::Definition definition()
{
    RecordScreen::Definition d;
    d.caption = kCaption;
    d.table = u"BAGLANTI"_s;
    d.keyColumn = u"SIRA"_s;
    d.columns = TerminalSettings::columns();
    d.insertAtOnce = true;
    // SIRA is read with toInt() throughout this code, so a key has to fit an int.
    d.largestKey = std::numeric_limits<int>::max();
    return d;
}

RecordScreen::Hooks hooks(Dialogs &dialogs)
{
    RecordScreen::Hooks h;
    h.newRow = [](const QVariant &key) {
        const int sira = key.toInt();
        return QVariantMap{{u"SIRA"_s, sira},
                           {u"BAGTIP"_s, u"Ethernet"_s},
                           {u"BAUDRATE"_s, 115200},
                           {u"MAKINENO"_s, sira},
                           {u"CIHAZNO"_s, sira},
                           {u"IPPORT"_s, QString::number(kZkPort)},
                           {u"PORTNO"_s, u"Parmak İzi Okuyucu"_s},
                           {u"PASSWORD"_s, u"ZKSOFTWARE"_s},
                           {u"DURUMU"_s, PassageTexts::entry()}};
    };
    // Every write sets the port from the family code, also the connection test's.
    h.beforeWrite = [](QVariantMap &values) {
        const int port = TerminalRules::ipPortFor(values.value(u"PASSWORD"_s).toString());
        values.insert(u"IPPORT"_s, QString::number(port));
    };
    h.afterSave = [&dialogs](const QVariantMap &) {
        dialogs.messageWithYes(Dialogs::Icon::Information, kCaption, u"Bilgileri Kayıt Edildi"_s);
    };
    return h;
}
} // namespace

// The hooks take the constructor's parameter and not m_dialogs, since m_records is declared first
// and m_dialogs is not yet bound when it is built.
TerminalSettings::TerminalSettings(QSqlDatabase db, const AppSettings &settings, Dialogs &dialogs,
                                   ZkTerminal &testControl, ZkTerminal &adminControl,
                                   SmackBioTerminal &smackBio)
    : m_records(std::move(db), dialogs, definition(), hooks(dialogs))
    , m_settings(settings)
    , m_dialogs(dialogs)
    , m_test(testControl)
    , m_admin(adminControl)
    , m_smackBio(smackBio)
{
}

QStringList TerminalSettings::columns()
{
    return {u"SIRA"_s,     u"CIHAZNO"_s, u"CIHAZADI"_s, u"BAGTIP"_s,   u"IPADRES"_s, u"IPPORT"_s,
            u"MAKINENO"_s, u"PORTNO"_s,  u"BAUDRATE"_s, u"ACIKLAMA"_s, u"DURUMU"_s,  u"PASSWORD"_s};
}

QList<TerminalSettings::Message> TerminalSettings::toggleTest()
{
    // If the record cannot be written, neither a connect nor a disconnect follows and the test
    // state stays as it was.
    if (!m_records.post())
        return {};
    const QVariantMap row = m_records.values();
    // Nothing records which family the test connected, so both the ZK control and the SmackBio
    // link are closed.
    if (m_testConnected) {
        m_test.RefreshTerminal(m_disconnectMachine);
        m_test.PreConnect(m_disconnectMachine, -1);
        m_test.Disconnect();
        m_smackBio.CloseLink(row.value(u"SIRA"_s).toInt());
        m_testConnected = false;
        return {};
    }
    const bool connected = connectForTest(row);
    QList<Message> lines;
    if (connected) {
        lines.append({u"Connect Bağlantı Kuruldu"_s, Qt::red});
    } else {
        int code = 0;
        m_test.ReadLastError(code);
        lines.append({u"Disconnect Bağlantı Kurulamadı"_s, Qt::red});
    }
    // An empty line follows the result, so an attempt to connect returns two lines and a
    // disconnect returns none.
    lines.append({QString(), Qt::red});
    // After a failed attempt the flag stays false, so the next call tries to connect again.
    m_testConnected = connected;
    return lines;
}

// Picks the connection by address first and by family code second: a serial address goes to the
// serial port whatever the family is. For a network address the ZK codes and SMACKBIO are handled,
// and any other code reports failure without a connection attempt.
bool TerminalSettings::connectForTest(const QVariantMap &row)
{
    const QString address = row.value(u"IPADRES"_s).toString();
    const QString family = row.value(u"PASSWORD"_s).toString();
    // toggleTest() disconnects with this number and not with the row's MAKINENO.
    m_disconnectMachine = 1;
    if (TerminalRules::isSerialAddress(address)) {
        m_test.CommPort = TerminalRules::serialPort(address);
        return m_test.ConnectSerial(m_test.CommPort, kZkPort, 115200);
    }
    // This runs before the family is looked at, so it also precedes a SmackBio link.
    m_test.PreConnect(kZkPort, -1);
    if (TerminalRules::isZkCode(family))
        return m_test.ConnectNetwork(address, kZkPort);
    // The port comes from the row here, while the administrator removal uses the constant
    // kSmackBioPort.
    if (family == u"SMACKBIO"_s)
        return m_smackBio.OpenTcpLink(row.value(u"SIRA"_s).toInt(), address,
                                      row.value(u"IPPORT"_s).toInt(), 0);
    return false;
}

QList<TerminalSettings::Message> TerminalSettings::removeAdministrators()
{
    // What the boxes hold is kept first, so the removal works on the row the operator sees.
    if (m_records.current() < 0 || !m_records.leave())
        return {};
    if (!ModulePassword::ask(m_settings, m_dialogs, u"Cihazdan Yönetici Kaldırma"_s,
                             u"Cihazdan Yönetici Kaldırma İşlemi için şifreyi Giriniz:"_s)) {
        // The return keeps the removal from going ahead should endProgram() come back to the
        // caller.
        m_dialogs.endProgram();
        return {};
    }
    m_dialogs.message(Dialogs::Icon::Information, u"Tebrikler"_s,
                      u"Cihazdan Yönetici Kaldırma İşleminiz Onaylandı.Tebrikler ..!"_s);

    const QVariantMap row = m_records.values();
    const QString family = row.value(u"PASSWORD"_s).toString();
    const QString address = row.value(u"IPADRES"_s).toString();
    const int machine = row.value(u"MAKINENO"_s).toInt();
    const int sira = row.value(u"SIRA"_s).toInt();
    // A row without a terminal name ends here, before any connection is made.
    if (row.value(u"CIHAZADI"_s).toString().isEmpty())
        return {};
    const Message done{u"Cihazdan Yönetici Kaldırılmıştır"_s, Qt::blue};

    if (TerminalRules::isZkCode(family)) {
        if (!m_admin.ConnectNetwork(address, kZkPort))
            return {};
        // Users are rewritten only after both the users and the templates have been read into the
        // buffer.
        if (m_admin.ReadUsersToBuffer(machine) && m_admin.ReadTemplatesToBuffer(machine)) {
            // Read the whole list first: writing while walking it would disturb the walk.
            struct User
            {
                QString number, name, password;
                bool enabled;
            };
            QList<User> users;
            // NextUser() fills these same variables on each turn, so every user is copied into the
            // list before the next call. The privilege is not kept, as it is about to be replaced.
            QString number, name, password;
            int privilege = 0;
            bool enabled = true;
            while (m_admin.NextUser(machine, number, name, password, privilege, enabled))
                users.append({number, name, password, enabled});
            // Number, name, password and enabled flag go back as they were read, and the privilege
            // becomes 0. Users who already had 0 are written as well.
            for (const User &user : users)
                m_admin.WriteUser(machine, user.number, user.name, user.password, 0, user.enabled);
        }
        return {done};
    }
    if (family == u"SMACKBIO"_s) {
        // The connection test shares this control and may have left a link open under the same
        // SIRA, so that link is closed before a new one is opened.
        m_smackBio.CloseLink(sira);
        if (!m_smackBio.OpenTcpLink(sira, address, kSmackBioPort, 0))
            return {};
        if (m_smackBio.LoadUserList(machine)) {
            struct Entry
            {
                int enrol, second, backup;
            };
            QList<Entry> entries;
            int enrol = 0, second = 0, backup = 0, privilege = 0, enabled = 0;
            // As with the ZK users, the list is collected in full before the first write. The
            // three numbers are enough, because PutPrivilege() addresses an entry by them and
            // leaves the enabled flag out.
            while (m_smackBio.FetchUserEntry(machine, enrol, second, backup, privilege, enabled))
                entries.append({enrol, second, backup});
            for (const Entry &entry : entries)
                m_smackBio.PutPrivilege(machine, entry.enrol, entry.second, entry.backup, 0);
        }
        return {done};
    }
    // A family that is neither ZK nor SMACKBIO gets no message line.
    return {};
}
