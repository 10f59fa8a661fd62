#include "CommandMap.h"

using namespace Qt::StringLiterals;

namespace CommandMap {

namespace {

QList<Command> build()
{
    using enum Screen;
    const FamilyRule A = FamilyRule::MatchOrKeep, B = FamilyRule::ByCode,
                     C = FamilyRule::ZkOrSmackBio, Keep = FamilyRule::Keep;
    const QStringList sms{u"Sms-EMail Gönder"_s};
    const QStringList transfer{u"Aktarım Modülü"_s};
    const QStringList reports{u"Raporlar{Dökümler}"_s};
    const QStringList lists = reports + QStringList{u"Personel Tanım Listeleri"_s};
    const QStringList passages = reports + QStringList{u"Personel Tuvalet Geçiş Listeleri"_s};
    const QStringList general{u"  Genel Tanımlar  "_s};

    QList<Command> c;
    auto add = [&c](QStringList menu, QString text, Screen screen, FamilyRule rule) -> Command & {
        c.append(Command{std::move(menu), std::move(text), screen, rule});
        return c.last();
    };

    add({}, u"Personel Kayıt İşlemi"_s, PersonnelRegister, Keep);
    add({}, u"Tuvalet Hareket Giriş"_s, ManualPassage, A).after = After::ReloadPassages;
    c.last().beginsGroup = true;
    add({}, u"Toplu Tuvalet Hakkı Ver"_s, BulkAllowance, A).beginsGroup = true;

    add(sms, u"Toplu Sms Gönder"_s, BulkSms, A);
    add(sms, u"Toplu Mail Gönder"_s, BulkMail, A);

    add(transfer, u"Bir Cihazdan Diğer Cihaza Bilgi Aktar"_s, DeviceTransfer, A).closeSmackBioLinks
        = true;
    add(transfer, u"Programdaki Bilgileri Cihaz İle Eşitleme Modülü"_s, ProgramToDeviceSync, A);
    add(transfer, u"Cihazdaki Bilgileri Programa Aktarma Modülü"_s, DeviceToProgram, A);
    add(transfer, u"Cihazdaki Personel Bilgisini Sil"_s, DevicePersonDelete, C).closeSmackBioLinks
        = true;
    add(transfer, u"Excel 'den Personel Bilgileri Alma Modülü"_s, SpreadsheetImport, C);
    add(transfer, u"Cihazdaki Yöneticiyi Kaldır"_s, DeviceAdminRemove, C).closeSmackBioLinks = true;
    add(transfer, u"Cihazdaki Tüm Bilgileri Sil"_s, DeviceClear, C).closeSmackBioLinks = true;

    const QString listTexts[] = {u"Personel Listesi"_s,        u"Personel Telefon Listesi"_s,
                                 u"Personel Şirket Listesi"_s, u"Personel Departman Listesi"_s,
                                 u"Personel Bölüm Listesi"_s,  u"Personel Grup Listesi"_s};
    for (int i = 0; i < 6; ++i)
        add(lists, listTexts[i], PersonnelLists, A).reportKind = i + 1;
    const QString passageTexts[] = {u"Günlük Personel Tuvalet Geçiş Listesi"_s,
                                    u"Personel Bazında Geçiş Listesi"_s,
                                    u"Şirket Bazında Personel Geçiş Listesi"_s,
                                    u"Departman Bazında Personel Geçiş Listesi"_s,
                                    u"Bölüm Bazında Personel Geçiş Listesi"_s,
                                    u"Grup Bazında Personel Geçiş Listesi"_s};
    for (int i = 0; i < 6; ++i)
        add(passages, passageTexts[i], PassageReports, A).reportKind = i;
    Command &daily = add(reports, u"Günlük Tuvalet Personel Giriş-Çıkış Listesi"_s, PassageReports,
                         A);
    daily.reportKind = 10;
    daily.clearDurum = true;
    // The audit trail: who changed passages by hand or ran SQL, and what stood there before.
    add(reports, u"Değişiklik Kaydı Listesi"_s, AuditTrailList, A);
    add(reports, u"Geçiş Grafikleri"_s, PassageCharts, A);

    add(general, u"Kurum Tanımı"_s, Institution, A).after = After::ReopenInstitution;
    add(general, u"Kullanıcı Tanımı"_s, ProgramUsers, Keep);
    add(general, u"Modül Şifresi Değiştir"_s, ModulePassword, Keep).after
        = After::RecheckModulePassword;
    add(general, u"Şirket Tanımı"_s, CompanyDefinitions, A);
    add(general, u"Departman Tanımı"_s, DepartmentDefinitions, A);
    add(general, u"Bölüm Tanımı"_s, SectionDefinitions, A);
    add(general, u"Grup Tanımı"_s, GroupDefinitions, A);
    add(general, u"Hesap Tanımı"_s, AccountDefinitions, A);
    add(general, u"Cihaz Bağlantı Tanımı"_s, TerminalSettings, B);
    // The health page talks to the polling cycles' own controls: polling stops while it is open.
    add(general, u"Cihaz Durumu"_s, TerminalHealth, A);
    add(general, u"Sms Hesap Tanım"_s, SmsAccount, B);
    add(general, u"Sql Ekranı"_s, SqlScreen, Keep).after = After::ReloadPassages;
    add(general, u"Yedek Al"_s, Backup, B);
    add(general, u"İndex Düzelt"_s, IndexRepair, Keep);
    add(general, u"Aktarım Modülü"_s, TransferModule, A);
    // Polling rests while the backup before the removal is made, as it does for "Yedek Al".
    add(general, u"Eski Geçişleri Sil"_s, PassageRetention, B).after = After::ReloadPassages;

    add({}, u"Çıkış"_s, Exit, Keep).beginsGroup = true;
    return c;
}

} // namespace

const QList<Command> &commands()
{
    static const QList<Command> all = build();
    return all;
}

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
    default:
        return true;
    }
}

} // namespace CommandMap
