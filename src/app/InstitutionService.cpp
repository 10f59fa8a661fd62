/*
 * Lists the institutions, records which one the session uses and creates new ones. Reading the
 * list goes through the local connection, while the record screen works on the data module's
 * current one. Creating an institution runs through two hooks: one fills the new row, including
 * its ODA path, and the other copies the database file once the row is in. Both take the file name
 * from the same rule, so the row and the file agree.
 */
#include "InstitutionService.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DbRules.h"
#include "Dialogs.h"
#include "InstitutionStore.h"
#include "RecordScreen.h"
#include "SoundDatabaseCopy.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
const auto kTitle = u"Kurum Tanım"_s;
constexpr int kOdaLength = 50;
} // namespace

InstitutionService::InstitutionService(DataModule &dm, Dialogs &dialogs)
    : m_dm(dm)
    , m_dialogs(dialogs)
{
}

QVector<InstitutionRow> InstitutionService::list()
{
    QVector<InstitutionRow> rows;
    QString error;
    const auto all = InstitutionStore(m_dm.localDatabase()).all(&error);
    if (!all) {
        // The empty list returned here looks the same to the caller as a table without rows; only
        // the message tells them apart.
        m_dialogs.message(Dialogs::Icon::Critical, u"Kurum Seçimi "_s, error);
        return rows;
    }
    for (const InstitutionStore::Record &record : *all)
        rows.append({record.code, record.unvani, record.oda});
    return rows;
}

void InstitutionService::choose(const QString &code)
{
    m_dm.session().activeInstitutionCode = code;
}

QString InstitutionService::databaseFileFor(const QString &dataFolder, qint64 code)
{
    return QDir(dataFolder).filePath(u"Dernamo%1.GDB"_s.arg(code));
}

// Measures the whole path with native separators. For code 3 the file name has 12 characters, so
// with the separator a folder of up to 37 still fits in 50: C:\Data gives C:\Data\Dernamo3.GDB, 20
// characters. A longer folder gives just Dernamo3.GDB.
QString InstitutionService::odaValueFor(const QString &dataFolder, qint64 code)
{
    const QString full = QDir::toNativeSeparators(databaseFileFor(dataFolder, code));
    return full.size() <= kOdaLength ? full : u"Dernamo%1.GDB"_s.arg(code);
}

QStringList InstitutionService::columns()
{
    return {u"BLGLKODU"_s,  u"UNVANI"_s, u"ADI_SOYADI"_s, u"TCKIMLIK"_s, u"VERGIDAIRE"_s,
            u"VERGINO"_s,   u"ODA"_s,    u"TEL"_s,        u"TEL2"_s,     u"CEP"_s,
            u"ADRESI"_s,    u"AKTIF"_s,  u"TEL1"_s,       u"TEL3"_s,     u"LOGO"_s,
            u"EMAIL"_s,     u"FAX"_s,    u"DOGYER"_s,     u"FAIZTIPI"_s, u"FAIZORANI"_s,
            u"OPSIYONGUN"_s};
}

std::unique_ptr<RecordScreen> InstitutionService::records(QObject *parent)
{
    RecordScreen::Definition definition;
    definition.caption = kTitle;
    definition.table = u"KOOPERATIF"_s;
    definition.keyColumn = u"BLGLKODU"_s;
    definition.columns = columns();
    definition.insertAtOnce = true;
    RecordScreen::Hooks hooks;
    // Read once and captured by value, so the hook needs neither the settings nor this service
    // when it runs later.
    const QString dataFolder = m_dm.settings().dataFolder();
    hooks.newRow = [dataFolder](const QVariant &key) {
        const qint64 code = key.toLongLong();
        return InstitutionStore::newRecord(code, odaValueFor(dataFolder, code));
    };
    // A copy of the service, which only refers to the data module and the dialogs: the records
    // outlive a service made just to set them up.
    hooks.afterInsert = [service = *this](const QVariantMap &row) {
        service.copyDatabaseFor(row.value(u"BLGLKODU"_s));
    };
    return std::make_unique<RecordScreen>(m_dm.database(), m_dialogs, std::move(definition),
                                          std::move(hooks), parent);
}

void InstitutionService::copyDatabaseFor(const QVariant &code) const
{
    const AppSettings &settings = m_dm.settings();
    QString error;
    // The target is built from the code, not read from ODA, because ODA may hold only the bare
    // file name.
    if (SoundDatabaseCopy::copy(m_dm.localDatabase(), settings.databasePath(),
                                databaseFileFor(settings.dataFolder(), code.toLongLong()), &error))
        m_dialogs.message(Dialogs::Icon::Information, kTitle, u"Yeni Database Yaratıldı."_s);
    else
        m_dialogs.message(Dialogs::Icon::Warning, kTitle, error);
}

qint64 InstitutionService::createInstitution()
{
    const std::unique_ptr<RecordScreen> institutions = records();
    // The screen object lives only for this call. A failed copy still yields the new code, since
    // the copy's result reaches the operator as a message and not this method.
    if (!institutions->reload() || !institutions->addNew())
        return 0;
    return institutions->value(u"BLGLKODU"_s).toLongLong();
}
