/*
 * Replaces the personal data of people whose end date lies far enough back with "Anonim" and their
 * number, across the register, passages, money loads, the DURUM table and the old rows kept in the
 * audit trail. run() leads: it checks that the command may start, selects the people, asks, takes
 * a fresh backup and only then opens the unit of work. All changes and the audit row about them
 * share that one unit, which is committed only if every step succeeded. The list of numbers is
 * fixed before the question, so the count the user agrees to is the count that is changed.
 */
#include "DepartedAnonymisation.h"

#include "AppSettings.h"
#include "AuditTrail.h"
#include "Clock.h"
#include "CrashPoint.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "MonthsBackCommand.h"
#include "UnitOfWork.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Every column of KART that names the person or reaches them, emptied. Kept: the numbers, the
// validity dates, the organisation and title (the reports count by them), the settings of the
// turnstile and the allowances.
const QStringList &clearedColumns()
{
    // These names go straight into the SQL text, so the list must hold column names of KART and
    // nothing from outside. KARTNO has to stay in it: departed() takes a person for done only when
    // that column is NULL.
    static const QStringList columns{u"TEL"_s,        u"CEPTEL"_s,       u"EMAIL"_s,
                                     u"FAX"_s,        u"ADRES"_s,        u"IL"_s,
                                     u"ILCE"_s,       u"TCKIMLIK"_s,     u"SERI"_s,
                                     u"SNO"_s,        u"KOY"_s,          u"BABAAD"_s,
                                     u"ANAAD"_s,      u"DOGUMYER"_s,     u"DOGUMTAR"_s,
                                     u"MEDENIHAL"_s,  u"NIL"_s,          u"NILCE"_s,
                                     u"MAHALLE"_s,    u"CILT"_s,         u"AILESIRANO"_s,
                                     u"NSIRANO"_s,    u"VERILDIGIYER"_s, u"VERNEDENI"_s,
                                     u"VARILISTAR"_s, u"KANGRUBU"_s,     u"ACIKLAMA"_s,
                                     u"RESIM"_s,      u"KARTNO"_s,       u"OZELNOT5"_s,
                                     u"OZELNOT6"_s,   u"YAKINIAD"_s,     u"YAKINITEL"_s};
    return columns;
}

QString kartUpdate()
{
    // Two placeholders remain, bound in this order by anonymise(): the number as the surname, then
    // SIRA for the row. For 42 the register reads "Anonim" and "42".
    QStringList sets{u"ADI = 'Anonim'"_s, u"SOYADI = ?"_s};
    for (const QString &column : clearedColumns())
        sets.append(column + u" = NULL"_s);
    return u"UPDATE KART SET %1 WHERE SIRA = ?"_s.arg(sets.join(u", "_s));
}

} // namespace

DepartedAnonymisation::DepartedAnonymisation(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                             DatabaseBackup::CopyStep copy)
    : m_dm(dm)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_copy(std::move(copy))
{
}

QString DepartedAnonymisation::title()
{
    return u"Ayrılanları Anonimleştir"_s;
}

QString DepartedAnonymisation::auditAction()
{
    return title();
}

namespace {
// The texts and the setting's name that MonthsBackCommand needs for this command, held in one
// place so that months() and run() use the same setting.
MonthsBackCommand::Words words()
{
    return {DepartedAnonymisation::title(), u"AnonymizeDepartedMonths"_s,
            u"hiçbir kayıt değişmedi."_s,
            u"Ayrılanlar yalnızca ana makinada çalışan programdan anonimleştirilebilir"_s,
            u"Ayrılanları anonimleştirmek için şifreyi Giriniz:"_s};
}
} // namespace

int DepartedAnonymisation::months(const AppSettings &settings)
{
    return MonthsBackCommand::months(settings, words().setting);
}

QDate DepartedAnonymisation::firstKeptEndDate(const QDate &today, int months)
{
    // The first end date that is still kept; earlier ones are due. QDate shortens the day where
    // the month is shorter: from 31 March 2024 one month back is 29 February, so someone who ended
    // on the 28th is taken and on the 29th is not.
    return today.addMonths(-months);
}

QString DepartedAnonymisation::anonymousName(qint64 sira)
{
    // The same words as ADI and SOYADI together in the register. The number keeps different people
    // apart in the reports and lists.
    return u"Anonim %1"_s.arg(sira);
}

void DepartedAnonymisation::say(const QString &text, bool failure)
{
    m_dialogs.message(failure ? Dialogs::Icon::Warning : Dialogs::Icon::Information, title(), text);
}

// Appends to `siras` the numbers of those still to be made anonymous. A row without an end date
// does not match, because a comparison with NULL is not true in SQL. On failure the message has
// already been shown, so the caller just stops.
bool DepartedAnonymisation::departed(const QDate &firstKept, QList<qint64> *siras)
{
    QSqlQuery query(m_dm.database());
    query.setForwardOnly(true);
    query.prepare(u"SELECT SIRA, ADI, SOYADI, KARTNO FROM KART WHERE BITTAR < ? AND SIRA IS NOT"
                  u" NULL ORDER BY SIRA"_s);
    query.addBindValue(firstKept);
    if (!query.exec()) {
        say(u"Ayrılan personel okunamadı; hiçbir kayıt değişmedi.\n\nVeritabanının mesajı: "_s
            + query.lastError().text());
        return false;
    }
    while (query.next()) {
        // SIRA is read as a double and rounded, so a value a hair below the whole number does not
        // lose one.
        const qint64 sira = std::llround(query.value(0).toDouble());
        // One already made anonymous is not counted again.
        const bool done = query.value(1).toString() == u"Anonim"_s
                          && query.value(2).toString() == QString::number(sira)
                          && query.value(3).isNull();
        if (!done)
            siras->append(sira);
    }
    return true;
}

// Does everything inside the caller's unit of work and commits nothing itself. False means that
// some step failed and the unit must not be committed; the reason is then read from `work`. The
// statements are prepared once and bound anew for each person.
bool DepartedAnonymisation::anonymise(UnitOfWork &work, const QList<qint64> &siras,
                                      const QDate &firstKept)
{
    QSqlQuery kart = work.prepare(kartUpdate());
    QSqlQuery passages = work.prepare(u"UPDATE ISLEM SET ILGILIKISIAD = ?, TEL = NULL,"
                                      u" PARMAKIZINO = NULL WHERE ILGILIKISIKOD = ?"_s);
    QSqlQuery loads = work.prepare(
        u"UPDATE PARAYUKLEME SET ADSOYAD = ?, KARTNO = NULL WHERE KARTID = ?"_s);
    QSqlQuery inside = work.prepare(
        u"UPDATE DURUM SET ADSOYAD = ?, PERSONELNO = NULL, PARMAKNO = NULL WHERE KARTID = ?"_s);
    for (const qint64 sira : siras) {
        const QString name = anonymousName(sira);
        kart.addBindValue(QString::number(sira));
        kart.addBindValue(double(sira));
        if (!work.exec(kart))
            return false;
        CrashPoint::reach("anonymisation: register row");
        passages.addBindValue(name);
        // ILGILIKISIKOD is matched as text, while KARTID below is matched as a number.
        passages.addBindValue(QString::number(sira));
        if (!work.exec(passages))
            return false;
        CrashPoint::reach("anonymisation: passages");
        // KARTID is an INTEGER: a number beyond it has no loads to rename.
        if (sira >= std::numeric_limits<int>::min() && sira <= std::numeric_limits<int>::max()) {
            // Both tables go by KARTID and take the same two values in the same order. A SIRA of
            // 3000000000 is above 2147483647, so both updates are skipped for it rather than run
            // with a number cut to fit.
            for (QSqlQuery *query : {&loads, &inside}) {
                query->addBindValue(name);
                query->addBindValue(int(sira));
                if (!work.exec(*query))
                    return false;
            }
        }
        CrashPoint::reach("anonymisation: money loads");
    }
    // Needed as well as the updates above: without it the old names could still be read from the
    // trail.
    if (!scrubAuditTrail(work, siras))
        return false;
    CrashPoint::reach("anonymisation: audit trail");
    // The row says what was done and to which numbers; nothing that named anyone.
    QStringList numbers;
    for (const qint64 sira : siras)
        numbers.append(QString::number(sira));
    const AuditTrail::Entry entry{m_dm.session().auditName(), m_clock.now(), auditAction(),
                                  u"Bitiş tarihi %1 tarihinden önce olan %2 personel: SIRA %3"_s
                                      .arg(DisplayFormats::date(firstKept))
                                      .arg(siras.size())
                                      .arg(numbers.join(u", "_s)),
                                  QString()};
    // Recorded in the same unit, so the trail cannot tell of a change that was not committed, nor
    // miss one that was.
    if (!AuditTrail::record(work, entry))
        return false;
    CrashPoint::reach("anonymisation: audit row");
    return true;
}

// Rewrites the JSON arrays in ONCEKI, changing only the rows that belong to one of `siras`. An
// array may hold passages of several people; the others in it stay as they were.
bool DepartedAnonymisation::scrubAuditTrail(UnitOfWork &work, const QList<qint64> &siras)
{
    // The passages kept in the trail as they were before a change carry the name, telephone and
    // card number too; they are made anonymous the same way, the rest of each row stays.
    QSet<QString> keys;
    for (const qint64 sira : siras)
        keys.insert(QString::number(sira));
    // A rough filter in the database: it finds texts that have the key at all, and whose passage
    // it is gets decided after parsing.
    QSqlQuery read = work.prepare(u"SELECT KAYITNO, ONCEKI FROM DEGISIKLIKKAYDI WHERE ONCEKI"
                                  u" CONTAINING '\"ILGILIKISIKOD\":'"_s);
    if (!work.exec(read))
        return false;
    // Collected first and written after the reading has finished, so the table is not updated
    // under its own open cursor.
    QList<std::pair<QVariant, QString>> changed;
    while (read.next()) {
        const QByteArray bytes = read.value(1).toByteArray();
        // Text that is not a JSON array gives an empty one here, so the loop does nothing and the
        // entry is left alone.
        QJsonArray rows = QJsonDocument::fromJson(bytes).array();
        bool touched = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            const QString key = row.value(u"ILGILIKISIKOD"_s).toString();
            if (!keys.contains(key))
                continue;
            row.insert(u"ILGILIKISIAD"_s, anonymousName(key.toLongLong()));
            // Only columns the row already has are emptied; adding them would make the entry claim
            // more than was recorded.
            for (const QString &column : {u"TEL"_s, u"PARMAKIZINO"_s})
                if (row.contains(column))
                    row.insert(column, QJsonValue::Null);
            rows.replace(i, row);
            touched = true;
        }
        // Entries without a match are not written back. The compact form puts no space between key
        // and colon, so the filter above finds the entry again on a later run.
        if (touched)
            changed.append({read.value(0),
                            QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    }
    read.finish();
    for (const auto &[number, text] : changed)
        if (!work.exec(u"UPDATE DEGISIKLIKKAYDI SET ONCEKI = ? WHERE KAYITNO = ?"_s, {text, number}))
            return false;
    return true;
}

// Returns the number of people made anonymous, 0 when there was nobody to change, and -1 when the
// command was refused, declined or failed.
int DepartedAnonymisation::run()
{
    const std::optional<int> afterMonths = MonthsBackCommand::mayStart(m_dm, m_dialogs, words());
    if (!afterMonths)
        return -1;
    const QDate firstKept = firstKeptEndDate(m_clock.today(), *afterMonths);
    QList<qint64> siras;
    if (!departed(firstKept, &siras))
        return -1;
    if (siras.isEmpty()) {
        say(u"Bitiş tarihi %1 tarihinden önce olan, anonimleştirilecek personel yok; hiçbir "
            u"kayıt değişmedi."_s.arg(DisplayFormats::date(firstKept)),
            false);
        return 0;
    }
    if (!m_dialogs.askYesNo(
            Dialogs::Icon::Warning, title(),
            u"Bitiş tarihi %1 tarihinden önce olan %2 personelin adı, telefonları, e-posta "
            u"adresi, kimlik bilgileri, resmi ve kart numarası silinecek; geçişlerinde ve para "
            u"yüklemelerinde adları \"Anonim <Sıra No>\" olacaktır. Bu işlem geri alınamaz; önce "
            u"veritabanının yedeği alınır.\nDevam Etmek İsiyor musunuz ?"_s
                .arg(DisplayFormats::date(firstKept))
                .arg(siras.size())))
        return -1;

    // The backup comes after the consent and before the first change. Without a copy the command
    // ends here, since the names cannot be brought back from the database itself.
    const std::optional<QString> target = MonthsBackCommand::freshCopy(m_dm, m_dialogs, m_clock,
                                                                       m_copy, m_busy, words());
    if (!target)
        return -1;
    QString error;

    if (m_busy)
        m_busy(true);
    bool done = false;
    {
        // The block ends the unit of work before the busy state is lifted and a message waits for
        // the user. The error text is taken inside it, while `work` still exists.
        UnitOfWork work(m_dm.database());
        // The order matters: commit() is not even called when anonymise() returned false.
        done = anonymise(work, siras, firstKept) && work.commit();
        if (!done)
            error = work.errorText();
    }
    if (done)
        CrashPoint::reach("anonymisation: committed");
    if (m_busy)
        m_busy(false);
    if (!done) {
        say(u"Ayrılanlar anonimleştirilemedi; hiçbir kayıt değişmedi.\n\nVeritabanının mesajı: "_s
            + error);
        return -1;
    }
    say(u"Bitiş tarihi %1 tarihinden önce olan %2 personel anonimleştirildi.\nAlınan yedek: %3"_s
            .arg(DisplayFormats::date(firstKept))
            .arg(siras.size())
            .arg(QDir::toNativeSeparators(*target)),
        false);
    return int(siras.size());
}
