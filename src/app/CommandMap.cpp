/*
 * Holds the menu commands as one table and decides which screens a role may open. build() appends
 * the commands in menu order and sets the exceptional fields on each right after adding it;
 * commands() builds that list once and hands out the same one from then on. allows() judges the
 * screen and not the command, so commands that open the same screen with different report kinds
 * share one permission.
 */
#include "CommandMap.h"

using namespace Qt::StringLiterals;

namespace CommandMap {

namespace {

// The order of the add calls is the order of the list, so moving a line moves the menu item.
// Fields that are not set below keep the defaults of Command.
QList<Command> build()
{
    using enum Screen;
    using enum FamilyRule;
    const QStringList sms{u"Sms-EMail Gönder"_s};
    const QStringList transfer{u"Aktarım Modülü"_s};
    const QStringList reports{u"Raporlar{Dökümler}"_s};
    const QStringList lists = reports + QStringList{u"Personel Tanım Listeleri"_s};
    const QStringList passages = reports + QStringList{u"Personel Tuvalet Geçiş Listeleri"_s};
    const QStringList general{u"  Genel Tanımlar  "_s};

    QList<Command> c;
    // The reference points into the list and holds only until the next append, which may move the
    // elements. Set the extra fields before adding another command.
    auto add = [&c](QStringList menu, QString text, Screen screen, FamilyRule rule) -> Command & {
        c.append(Command{std::move(menu), std::move(text), screen, rule});
        return c.last();
    };

    add({}, u"Personel Kayıt İşlemi"_s, PersonnelRegister, Keep);
    add({}, u"Tuvalet Hareket Giriş"_s, ManualPassage, MatchOrKeep).after = After::ReloadPassages;
    // The command just added is still the last one, which lets a second field be set without
    // naming the reference.
    c.last().beginsGroup = true;
    add({}, u"Toplu Tuvalet Hakkı Ver"_s, BulkAllowance, MatchOrKeep).beginsGroup = true;

    add(sms, u"Toplu Sms Gönder"_s, BulkSms, MatchOrKeep);
    add(sms, u"Toplu Mail Gönder"_s, BulkMail, MatchOrKeep);

    add(transfer, u"Bir Cihazdan Diğer Cihaza Bilgi Aktar"_s, DeviceTransfer, MatchOrKeep);
    add(transfer, u"Programdaki Bilgileri Cihaz İle Eşitleme Modülü"_s, ProgramToDeviceSync,
        MatchOrKeep);
    add(transfer, u"Cihazdaki Bilgileri Programa Aktarma Modülü"_s, DeviceToProgram, MatchOrKeep);
    add(transfer, u"Cihazdaki Personel Bilgisini Sil"_s, DevicePersonDelete, ZkOrSmackBio);
    add(transfer, u"Excel 'den Personel Bilgileri Alma Modülü"_s, SpreadsheetImport, ZkOrSmackBio);
    add(transfer, u"Cihazdaki Yöneticiyi Kaldır"_s, DeviceAdminRemove, ZkOrSmackBio);
    add(transfer, u"Cihazdaki Tüm Bilgileri Sil"_s, DeviceClear, ZkOrSmackBio);

    // The position in the array decides the report kind, here counted from 1: "Personel Listesi"
    // gets 1 and "Personel Grup Listesi" gets 6. Reordering the texts would open the wrong list.
    const QString listTexts[] = {u"Personel Listesi"_s,        u"Personel Telefon Listesi"_s,
                                 u"Personel Şirket Listesi"_s, u"Personel Departman Listesi"_s,
                                 u"Personel Bölüm Listesi"_s,  u"Personel Grup Listesi"_s};
    for (int i = 0; i < 6; ++i)
        add(lists, listTexts[i], PersonnelLists, MatchOrKeep).reportKind = i + 1;
    const QString passageTexts[] = {u"Günlük Personel Tuvalet Geçiş Listesi"_s,
                                    u"Personel Bazında Geçiş Listesi"_s,
                                    u"Şirket Bazında Personel Geçiş Listesi"_s,
                                    u"Departman Bazında Personel Geçiş Listesi"_s,
                                    u"Bölüm Bazında Personel Geçiş Listesi"_s,
                                    u"Grup Bazında Personel Geçiş Listesi"_s};
    // These kinds count from 0, unlike the lists above: the daily list gets 0 and the group list
    // 5. Zero is a real kind, since only a negative one means that none is set.
    for (int i = 0; i < 6; ++i)
        add(passages, passageTexts[i], PassageReports, MatchOrKeep).reportKind = i;
    Command &daily = add(reports, u"Günlük Tuvalet Personel Giriş-Çıkış Listesi"_s, PassageReports,
                         MatchOrKeep);
    // Opens the same screen as the six passage lists, with a kind outside their 0 to 5, and is the
    // one command that has the DURUM rows deleted first.
    daily.reportKind = 10;
    daily.clearDurum = true;
    // The audit trail: who changed passages by hand or ran SQL, and what stood there before.
    add(reports, u"Değişiklik Kaydı Listesi"_s, AuditTrailList, MatchOrKeep);
    add(reports, u"Geçiş Grafikleri"_s, PassageCharts, MatchOrKeep);

    add(general, u"Kurum Tanımı"_s, Institution, MatchOrKeep).after = After::ReopenInstitution;
    add(general, u"Kullanıcı Tanımı"_s, ProgramUsers, Keep);
    add(general, u"Modül Şifresi Değiştir"_s, ModulePassword, Keep).after
        = After::RecheckModulePassword;
    add(general, u"Şirket Tanımı"_s, CompanyDefinitions, MatchOrKeep);
    add(general, u"Departman Tanımı"_s, DepartmentDefinitions, MatchOrKeep);
    add(general, u"Bölüm Tanımı"_s, SectionDefinitions, MatchOrKeep);
    add(general, u"Grup Tanımı"_s, GroupDefinitions, MatchOrKeep);
    add(general, u"Hesap Tanımı"_s, AccountDefinitions, MatchOrKeep);
    add(general, u"Cihaz Bağlantı Tanımı"_s, TerminalSettings, ByCode);
    // The health page talks to the polling cycles' own controls, between their ticks.
    add(general, u"Cihaz Durumu"_s, TerminalHealth, MatchOrKeep);
    add(general, u"Sms Hesap Tanım"_s, SmsAccount, ByCode);
    // A statement run there can change the passages, so they are loaded again afterwards.
    add(general, u"Sql Ekranı"_s, SqlScreen, Keep).after = After::ReloadPassages;
    add(general, u"Yedek Al"_s, Backup, ByCode);
    add(general, u"İndex Düzelt"_s, IndexRepair, Keep);
    // Has the same text as the transfer submenu but is an item of its own with its own screen, so
    // a text alone does not identify a command.
    add(general, u"Aktarım Modülü"_s, TransferModule, MatchOrKeep);
    add(general, u"Eski Geçişleri Sil"_s, PassageRetention, ByCode).after = After::ReloadPassages;
    add(general, u"Ayrılanları Anonimleştir"_s, DepartedAnonymisation, ByCode).after
        = After::ReloadPassages;

    // The empty menu path puts it on the bar itself, and being added last keeps it at the end.
    add({}, u"Çıkış"_s, Exit, Keep).beginsGroup = true;
    return c;
}

} // namespace

const QList<Command> &commands()
{
    // Built on the first call and kept until the program ends, so references to the list and its
    // commands stay valid.
    static const QList<Command> all = build();
    return all;
}

// Any role other than Administrator goes through the switch: Backup gives false, PersonnelLists
// gives true.
bool allows(UserRole role, Screen screen)
{
    if (role == UserRole::Administrator)
        return true;
    using enum Screen;
    switch (screen) {
    case SqlScreen:
    case DeviceTransfer:
    case ProgramToDeviceSync:
    case DeviceToProgram:
    case DevicePersonDelete:
    case SpreadsheetImport:
    case DeviceAdminRemove:
    case DeviceClear:
    case Backup:
    case PassageRetention:
    case DepartedAnonymisation:
    case ProgramUsers:
    // Host address, backup folder and e-mail password; terminal addresses; the SMS account; the
    // renumbering; and the trail, which shows every SQL statement run.
    case Institution:
    case TerminalSettings:
    case SmsAccount:
    case IndexRepair:
    case AuditTrailList:
    case ModulePassword:
        return false;
    // A screen not named above is open to everyone, so a new Screen value that operators must not
    // reach needs a case of its own.
    default:
        return true;
    }
}

} // namespace CommandMap
