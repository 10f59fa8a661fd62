#include "InstitutionService.h"

#include "AppSettings.h"
#include "DbRules.h"
#include "InstitutionStore.h"
#include "Dialogs.h"
#include "SoundDatabaseCopy.h"
#include "DataModule.h"
#include "UnitOfWork.h"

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

QString InstitutionService::odaValueFor(const QString &dataFolder, qint64 code)
{
    const QString full = QDir::toNativeSeparators(databaseFileFor(dataFolder, code));
    return full.size() <= kOdaLength ? full : u"Dernamo%1.GDB"_s.arg(code);
}

qint64 InstitutionService::createInstitution()
{
    const AppSettings &settings = m_dm.settings();
    qint64 code = 0;
    {
        UnitOfWork work(m_dm.database());
        QString error;
        code = DbRules::nextNumber(m_dm.database(), u"KOOPERATIF"_s, u"BLGLKODU"_s, &error);
        if (code > 0) {
            if (InstitutionStore(m_dm.database())
                    .insertNew(work, code, odaValueFor(settings.dataFolder(), code))
                && work.commit()) {
                error.clear();
            } else {
                error = u"Yeni kurum kaydedilemedi.\n\nVeritabanının mesajı: %1"_s.arg(
                    work.errorText());
                code = 0;
            }
        }
        if (code == 0) {
            m_dialogs.message(Dialogs::Icon::Critical, kTitle, error);
            return 0;
        }
    }

    QString error;
    if (SoundDatabaseCopy::copy(m_dm.localDatabase(), settings.databasePath(),
                                databaseFileFor(settings.dataFolder(), code), &error))
        m_dialogs.message(Dialogs::Icon::Information, kTitle, u"Yeni Database Yaratıldı."_s);
    else
        m_dialogs.message(Dialogs::Icon::Warning, kTitle, error);
    return code;
}
