#pragma once

#include "Clock.h"
#include "DataModule.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "TestDatabase.h"

#include <memory>

// What the tests of the window's live passage work share: the day's allowances and a window
// signed in to institution 1, with its real parts.
namespace LiveWindowFixture {

// Institution 1 working "Online", a meal period over the whole day, and persons 21 to 26, each
// with an allowance of 5 from 6 to 8 March 2024.
[[nodiscard]] inline bool seedPersons(TestDatabase &db)
{
    using namespace Qt::StringLiterals;
    return db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo',"
                   " 'Online')"_s)
           && db.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1,"
                      " TUTAR2, TUTAR3) VALUES (1, 'Gün', '00:00', '23:59:59', 1, 1, 1, 1)"_s)
           && db.exec(u"EXECUTE BLOCK AS DECLARE i INTEGER = 21; BEGIN WHILE (i <= 26) DO BEGIN"
                      " INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (:i, :i, 'Ad',"
                      " 'Soyad'); INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI,"
                      " MIKTAR, BASSAAT, BITSAAT) VALUES (:i, :i, '2024-03-06', '2024-03-08',"
                      " 'Gün', 5, '00:00', '23:59:59'); i = i + 1; END END"_s);
}

// The user numbers of the recorded passages, oldest first, separated by spaces.
inline QString recordedUsers(TestDatabase &db)
{
    return db
        .scalar(QStringLiteral("SELECT LIST(PARMAKIZINO, ' ') FROM (SELECT PARMAKIZINO FROM"
                               " ISLEM ORDER BY SIRAKOD)"))
        .toString();
}

// The window with its real parts, signed in and started; null when the start failed.
inline std::unique_ptr<MainWindow> startedWindow(DataModule &dm, Dialogs &dialogs,
                                                 const Clock &clock)
{
    auto window = MainWindowWiring::create(
        dm, dialogs,
        [&dm](QWidget *) {
            dm.session().loginAccepted = true;
            dm.session().activeInstitutionCode = QStringLiteral("1");
        },
        &clock);
    if (!window->start())
        return nullptr;
    return window;
}

} // namespace LiveWindowFixture
