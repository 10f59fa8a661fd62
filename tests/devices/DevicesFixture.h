#pragma once

#include "DeviceWork.h"
#include "EmulatorHost.h"
#include "RegistryRow.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

// Terminals on addresses of their own in 127/8, so that the fixed ports of the screens (4370 for
// ZKTeco, 5005 for the SmackBio transfer) never meet another test's terminal.
inline QString freeLoopbackAddress()
{
    const quint32 r = QRandomGenerator::global()->bounded(1u, 0xfffffeu);
    return u"127.%1.%2.%3"_s.arg((r >> 16) & 0xff).arg((r >> 8) & 0xff).arg(qMax(1u, r & 0xff));
}

// A fresh database, scripted dialogs and emulated terminals, one per family given, each a
// registry row of its own (SIRA and MAKINENO 1, 2, ...).
struct DevicesFixture
{
    TestDatabase t;
    ScriptedDialogs dialogs;
    EmulatorHost emulator;
    QList<RegistryRow> rows;
    QStringList statuses;
    std::pair<qint64, qint64> lastProgress{0, 0};
    Progress progress{[this](const ProgressStep &step) { lastProgress = {step.done, step.total}; }};
    DeviceWork work{t.db(), t.settings(), dialogs,
                    [this](const QString &text) { statuses.append(text); }, progress};

    // `codes` are the rows' PASSWORD values; the emulated family follows them ("SMACKBIO",
    // "SMACKBIO2" play SmackBio, everything else ZKTeco). Returns false when nothing listens.
    bool start(const QStringList &codes)
    {
        QList<EmulatedTerminalConfig> terminals;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const bool smackBio = codes.at(i).startsWith(u"SMACKBIO"_s);
            const QString address = freeLoopbackAddress();
            const quint16 port = smackBio ? 5005 : 4370;
            terminals.append({u"%1:%2"_s.arg(address).arg(port), smackBio ? u"smackbio"_s : u"zk"_s,
                              QHostAddress(address), port});
            RegistryRow row;
            row.sira = row.makineNo = row.cihazNo = int(i) + 1;
            row.cihazAdi = u"Kapı %1"_s.arg(i + 1);
            row.ipAdres = address;
            row.ipPort = QString::number(port);
            row.password = codes.at(i);
            rows.append(row);
        }
        QString error;
        if (!emulator.start(terminals, QString(), &error)) {
            qWarning() << error;
            return false;
        }
        return true;
    }

    void enrol(int index, const QString &user, const QString &name, int privilege = 0,
               std::optional<int> finger = std::nullopt, const QString &card = QString(),
               const QString &password = QString(), bool enabled = true)
    {
        EnrolRequest r;
        r.user = user;
        r.name = name;
        r.privilege = privilege;
        r.finger = finger;
        r.enabled = enabled;
        if (!card.isEmpty())
            r.card = card;
        if (!password.isEmpty())
            r.password = password;
        QVERIFY(emulator.enrol(index, r));
    }

    void addPerson(int sira, int kartNo, const QString &adi, const QString &soyadi)
    {
        QVERIFY(
            t.exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI) VALUES (?, ?, ?, ?, ?)"_s,
                   {sira, QString::number(sira), kartNo, adi, soyadi}));
    }
};
