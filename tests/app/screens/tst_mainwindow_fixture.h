/*
 * Gives a case its own database, an open data module on it and a main window that has signed in
 * without a person at the screen. A test class calls setUpCase() and tearDownCase() around each
 * case, fills tables with the insert helpers, then calls startedWindow(), because the window is
 * meant to find its rows when it starts. The window works on the fixture's data module and
 * dialogs, so it has to be destroyed before tearDownCase().
 */
#pragma once

#include "CommandMap.h"
#include "DataModule.h"
#include "MainWindow.h"
#include "MainWindowSeams.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The index of the command map's command with this menu text, or -1.
inline int commandIndex(const QString &text)
{
    const auto &commands = CommandMap::commands();
    for (int i = 0; i < commands.size(); ++i) {
        if (commands.at(i).text == text)
            return i;
    }
    return -1;
}

// What the main window's tests share: a fresh database and data module per case, scripted
// dialogs, seams that record what the window asked of them, and the rows the cases need.
class MainWindowTestCase : public QObject
{
protected:
    void setUpCase()
    {
        // The data module is built from this database's settings, so the database has to exist and
        // be valid first.
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
        m_dm = std::make_unique<DataModule>(m_db->settings());
        QString error;
        QVERIFY2(m_dm->open(&error), qPrintable(error));
        m_dialogs.clear();
        m_cycles.clear();
        m_connectAllCalls = 0;
        m_seams = MainWindowSeams();
        m_seams.runCycle = [this](TerminalFamily family) { m_cycles << int(family); };
        m_seams.connectAllTerminals = [this] { ++m_connectAllCalls; };
    }

    void tearDownCase()
    {
        // The data module goes before the database it was opened on.
        m_dm.reset();
        m_db.reset();
    }

    // Both ends are included, and a key may be given again: (251, 251) adds one more row with key
    // 251.
    void insertPassages(int from, int to)
    {
        QVERIFY(m_db->exec(u"EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN "
                           "WHILE (i <= %2) DO BEGIN "
                           "INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIAD) "
                           "VALUES (:i, CURRENT_DATE, 'Giriş', 'Kişi ' || :i); "
                           "i = i + 1; END END"_s.arg(from)
                               .arg(to)));
    }

    void insertPassage(int sirakod, const QString &kisi, const QString &islemTipi,
                       const QString &aciklama, const QString &konu = QString())
    {
        QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, "
                           "ILGILIKISIAD, ACIKLAMA, KONU) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                           {sirakod, QDate(2024, 3, 7), islemTipi, kisi, u"Ayşe Yılmaz"_s, aciklama,
                            konu}));
    }

    void addTerminal(int sira, const QString &password, const QString &portNo,
                     const QVariant &aciklama = QVariant())
    {
        // Name and address follow from sira: 1 gives "Cihaz 1" at 127.0.1.1.
        QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, PASSWORD, PORTNO, "
                           "ACIKLAMA) VALUES (?, ?, ?, ?, ?, ?)"_s,
                           {sira, u"Cihaz %1"_s.arg(sira), u"127.0.1.%1"_s.arg(sira), password,
                            portNo, aciklama}));
    }

    // `beforeStart` sees the window made and not yet started.
    std::unique_ptr<MainWindow> startedWindow(
        const QString &workingMode = QString(), const QString &dogyer = QString(),
        const std::function<void(MainWindow &)> &beforeStart = {})
    {
        m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1, DOGYER) VALUES (1, ?, ?, ?)"_s,
                   {u"Çağlar Tekstil"_s, workingMode, dogyer});
        // The sign-in goes into a copy made now, so a test can still change m_seams before this
        // call, but not for this window afterwards.
        MainWindowSeams seams = m_seams;
        seams.signIn = [this](QWidget *) {
            m_dm->session().loginAccepted = true;
            m_dm->session().activeInstitutionCode = u"1"_s;
        };
        auto window = std::make_unique<MainWindow>(*m_dm, m_dialogs, seams);
        if (beforeStart)
            beforeStart(*window);
        // The institution row and the sign-in seam must be in place by now.
        window->start();
        return window;
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    MainWindowSeams m_seams;
    QList<int> m_cycles;
    int m_connectAllCalls = 0;
};
