#include "UserImport.h"

#include "DbRules.h"
#include "DeviceBrand.h"
#include "DeviceScreenTexts.h"
#include "Dialogs.h"
#include "ModulePasswordGate.h"
#include "RegisterNames.h"
#include "TerminalLists.h"
#include "UnitOfWork.h"
#include "ZkTerminal.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace UserImport {

namespace {
// The message names this many refused users at most.
constexpr int kNumbersShown = 20;
// KART.ADI and KART.SOYADI hold this many letters.
constexpr int kNameColumnWidth = 40;

// Added and Known let the loop go on without a word, NameTooLong refuses this user alone, and
// Failed ends the run. The error text is read only for Failed.
enum class Outcome { Added, Known, NameTooLong, Failed };

Outcome importUser(const DeviceWork &work, int kartNo, const QString &adi, const QString &soyadi,
                   const QString &institutionCode, QString &error)
{
    // The lookup, the new number and the insert share this unit, and the commit is reached only
    // after the insert succeeded.
    UnitOfWork unit(work.db);
    QSqlQuery known = unit.prepare(u"SELECT SIRA,ADI,SOYADI FROM KART WHERE kartno=:PANA"_s);
    known.bindValue(u":PANA"_s, kartNo);
    if (!unit.exec(known)) {
        error = unit.errorText();
        return Outcome::Failed;
    }
    if (known.next())
        return Outcome::Known;
    // The lookup's cursor is released before the unit goes on to number and insert the row.
    known.finish();
    // Checked only for unknown numbers, so a person already in the register is not refused for a
    // long name on the terminal. A part of exactly 40 passes, one of 41 does not.
    if (adi.size() > kNameColumnWidth || soyadi.size() > kNameColumnWidth)
        return Outcome::NameTooLong;
    // Zero means that no number could be obtained; the reason comes back through error.
    const qint64 sira = DbRules::nextNumber(unit.database(), u"KART"_s, u"SIRA"_s, &error);
    if (sira == 0)
        return Outcome::Failed;
    // UYENO repeats the new number as text: SIRA 57 gets UYENO "57". A failed insert skips the
    // commit, and either failure takes its message from the unit.
    if (!unit.exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ISLEM, KOOPID, ADI, SOYADI) "
                   u"VALUES (?, ?, ?, 'NORMAL', ?, ?, ?)"_s,
                   {double(sira), QString::number(sira), kartNo, institutionCode, adi, soyadi})
        || !unit.commit()) {
        error = unit.errorText();
        return Outcome::Failed;
    }
    return Outcome::Added;
}
} // namespace

std::pair<QString, QString> splitName(const QString &name)
{
    // "Ali Veli Can" becomes ADI "Ali" and SOYADI "Veli Can". With a leading blank the split falls
    // at index 0, so " Ali" gives an empty ADI and SOYADI "Ali".
    const qsizetype blank = name.indexOf(u' ');
    if (blank < 0)
        return {name.trimmed(), QString()};
    return {name.left(blank).trimmed(), name.mid(blank + 1).trimmed()};
}

void run(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
         ZkTerminal &zk, const QString &institutionCode)
{
    if (!ModulePasswordGate::pass(work.settings, work.dialogs, typedPassword,
                                  deviceScreenTexts(DeviceScreen::UserImport).confirmation))
        return;
    if (!terminal) {
        work.dialogs.message(Dialogs::Icon::Information, u"Uyarı"_s, u"Lütfen Cihaz Seçiniz..."_s);
        return;
    }
    if (deviceBrand(terminal->password) != DeviceBrand::ZkTeco)
        return;
    if (!work.connectZk(zk, *terminal))
        return;
    const int machine = terminal->makineNo;
    QStringList refused;
    if (zk.ReadUsersToBuffer(machine) && zk.ReadTemplatesToBuffer(machine)) {
        work.setStatus(u"Cihazdaki Bilgileri Programa Aktarma Aktarılıyor"_s);
        const QList<ZkUser> users = takeZkUsers(zk, machine);
        for (qsizetype i = 0; i < users.size(); ++i) {
            const ZkUser &user = users.at(i);
            // KARTNO holds whole numbers only: such a user cannot be a person of the register;
            // nor can a new one whose name does not fit the register's columns.
            const std::optional<int> kartNo = kartNoOf(user.number);
            const auto [adi, soyadi] = splitName(user.name);
            QString error;
            if (!kartNo) {
                refused.append(u"%1 (numara tam sayı değil)"_s.arg(user.number));
            } else {
                switch (importUser(work, *kartNo, adi, soyadi, institutionCode, error)) {
                case Outcome::Added:
                case Outcome::Known:
                    break;
                case Outcome::NameTooLong:
                    refused.append(u"%1 (ad ya da soyad %2 harften uzun)"_s.arg(user.number)
                                       .arg(kNameColumnWidth));
                    break;
                case Outcome::Failed:
                    work.databaseError(error);
                    return;
                }
            }
            work.progress.report(i + 1, users.size());
        }
    }
    work.setStatus(u"Cihazdaki Bilgileri Programa Aktarıldı"_s);
    if (!refused.isEmpty()) {
        const QStringList shown = refused.mid(0, kNumbersShown);
        work.dialogs.message(Dialogs::Icon::Warning, u"Uyarı"_s,
                             u"%1 kullanıcı programa aktarılmadı: %2%3"_s.arg(refused.size())
                                 .arg(shown.join(u", "_s),
                                      refused.size() > shown.size() ? u" ..."_s : QString()));
    }
}

} // namespace UserImport
