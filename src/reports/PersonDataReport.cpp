/*
 * Gathers what is stored about one person into a flat list of field lines, and describes the table
 * that prints them. rows() reads the register row first and stops there if it finds nobody; then
 * readSource() runs the other tables one after another into the same list. The audit rows come
 * last, through their own loop, because SQL alone does not pick them out. The first query that
 * cannot run ends the work, and the lines gathered so far are dropped. The keys put into each line
 * are the ones layout() groups by and prints, so both must change together.
 */
#include "PersonDataReport.h"

#include "DisplayFormats.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace PersonDataReport {

namespace {

// One query with the texts that label its lines. readSource() binds a single value, so the SQL
// must hold exactly one placeholder. The audit source is built as a Source too, but rows() runs it
// itself.
struct Source
{
    QString title;
    QString sql; // one `?`, the person
    // Binds the number as a string, "42" instead of 42. Set for ISLEM, which is searched by
    // ILGILIKISIKOD as text; the other tables are searched with the integer.
    bool numberAsText = false;
    QHash<QString, QString> captions; // the screens' names of the columns
};

// Built on the first call and shared from then on. The keys are looked up exactly as the driver
// reports the column names, so they must keep the same case.
const QHash<QString, QString> &registerCaptions()
{
    static const QHash<QString, QString> captions{
        {u"SIRA"_s, u"Sıra"_s},
        {u"UYENO"_s, u"Üye No"_s},
        {u"KARTNO"_s, u"Par./Kart No"_s},
        {u"ADI"_s, u"Adı"_s},
        {u"SOYADI"_s, u"Soyadı"_s},
        {u"UNVANI"_s, u"Ünvanı"_s},
        {u"SIRKETI"_s, u"Şirket"_s},
        {u"DEPARTMANI"_s, u"Departman"_s},
        {u"BOLUMU"_s, u"Bölüm"_s},
        {u"GRUBU"_s, u"Grup"_s},
        {u"ADRES"_s, u"Adres"_s},
        {u"IL"_s, u"İl"_s},
        {u"ILCE"_s, u"İlçe"_s},
        {u"TEL"_s, u"İletişim Tel"_s},
        {u"CEPTEL"_s, u"Cep Tel"_s},
        {u"EMAIL"_s, u"E-Mail"_s},
        {u"KANGRUBU"_s, u"Kan Grubu"_s},
        {u"BASTAR"_s, u"Başl. Tarihi"_s},
        {u"BITTAR"_s, u"Bit. Tarihi"_s},
        {u"SERI"_s, u"Seri"_s},
        {u"KOY"_s, u"Kimlik No"_s},
        {u"TCKIMLIK"_s, u"TC Kimlik No"_s},
        {u"BABAAD"_s, u"Baba Adı"_s},
        {u"ANAAD"_s, u"Ana Adı"_s},
        {u"DOGUMYER"_s, u"Doğum Yeri"_s},
        {u"DOGUMTAR"_s, u"Doğum Tarihi"_s},
        {u"MEDENIHAL"_s, u"Medeni Hali"_s},
        {u"NIL"_s, u"Nüfus İli"_s},
        {u"NILCE"_s, u"Nüfus İlçesi"_s},
        {u"MAHALLE"_s, u"Mahalle-Köy"_s},
        {u"CILT"_s, u"Cilt No"_s},
        {u"AILESIRANO"_s, u"Aile S.No"_s},
        {u"NSIRANO"_s, u"Sıra No"_s},
        {u"VERILDIGIYER"_s, u"Verildiği Yer"_s},
        {u"VERNEDENI"_s, u"Veriliş Nedeni"_s},
        {u"VARILISTAR"_s, u"Veriliş Tarihi"_s},
        {u"ACIKLAMA"_s, u"Özel Notlar"_s},
        {u"RESIM"_s, u"Resim"_s},
        {u"OZELNOT5"_s, u"Kart Seri No"_s},
        {u"YAKINIAD"_s, u"Yak. Ad Soyad"_s},
        {u"YAKINITEL"_s, u"Yakını Tel"_s},
    };
    return captions;
}

// Kept apart from the register's captions because the same column name carries another caption
// here: ACIKLAMA is "Özel Notlar" in KART but "Sonuç" in ISLEM, and TEL is "İletişim Tel" there
// but "Cep Tel" here.
const QHash<QString, QString> &passageCaptions()
{
    static const QHash<QString, QString> captions{
        {u"SIRAKOD"_s, u"Geçiş No"_s},
        {u"TARIH"_s, u"Tarih"_s},
        {u"ISLEMTIPI"_s, u"İşlem Tipi"_s},
        {u"KONU"_s, u"Geçiş Hakkı"_s},
        {u"ACIKLAMA"_s, u"Sonuç"_s},
        {u"ILGILIKISIAD"_s, u"Ad Soyad"_s},
        {u"TUR1"_s, u"Cihaz Adı"_s},
        {u"TEL"_s, u"Cep Tel"_s},
        {u"GIDISTARIHI"_s, u"Giriş Tarihi"_s},
        {u"GELISSAAT"_s, u"Giriş Saati"_s},
        {u"DONUSTARIHI"_s, u"Çıkış Tarihi"_s},
        {u"CIKISSAAT"_s, u"Çıkış Saati"_s},
        {u"OGUNADI"_s, u"Hesap"_s},
        {u"PARMAKIZINO"_s, u"Par./Kart No"_s},
        {u"FIYAT"_s, u"Fiyat"_s},
    };
    return captions;
}

// "Cep Tel (CEPTEL)": the name a person knows from the screens, and where it is held.
QString fieldName(const Source &source, const QString &column)
{
    // A column without a caption yields an empty string and is printed under its bare name. The
    // sources select every column, so one added to a table still shows up in the report.
    const QString caption = source.captions.value(column);
    return caption.isEmpty() ? column : u"%1 (%2)"_s.arg(caption, column);
}

// A field as printed: dates and times as the program shows them, whole numbers without a
// fraction, a photograph by its size (its bytes are no use on paper or in a sheet).
QString printed(const QString &column, const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // 12.0 prints as "12" and 12.5 goes on to the next line. The finite test comes first
        // because converting NaN or infinity to an integer is undefined, and the 1e15 bound keeps
        // the conversion within qint64 and within the whole numbers a double holds exactly.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        // Fifteen significant digits hide binary rounding in a double: 0.30000000000000004 prints
        // as 0.3.
        return QString::number(number, 'g', 15);
    }
    // The size stands in for the content only in the column RESIM, so 2048 bytes print as "Resim
    // (2048 bayt)". Bytes from another column are formatted like the remaining types.
    case QMetaType::QByteArray:
        if (column == u"RESIM"_s)
            return u"Resim (%1 bayt)"_s.arg(value.toByteArray().size());
        return DisplayFormats::valueText(value);
    default:
        return DisplayFormats::valueText(value);
    }
}

// Appends to `out` without clearing it, so the sections follow the order of the calls. When it
// returns false, `out` may already hold some of this source's lines and must be discarded. `error`
// is written without a null check; rows() passes its own string.
bool readSource(QSqlDatabase db, const Source &source, qint64 sira, QList<QVariantHash> *out,
                QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(source.sql);
    query.addBindValue(source.numberAsText ? QVariant(QString::number(sira)) : QVariant(sira));
    if (!query.exec()) {
        *error = u"Kişisel veri raporu hazırlanamadı (%1): %2"_s.arg(source.title,
                                                                     query.lastError().text());
        return false;
    }
    // The column names are the same for the whole result, so they are taken once, before the first
    // row.
    const QSqlRecord record = query.record();
    int number = 0;
    while (query.next()) {
        // Counts rows, not printed lines: every field line of the third row carries KAYIT 3, which
        // is how the lines of one record are recognised as belonging together.
        ++number;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            if (value.isNull())
                continue;
            const QString text = printed(record.fieldName(i), value);
            // Text made only of spaces counts as unfilled and gives no line. Text that is kept
            // goes out untrimmed.
            if (text.trimmed().isEmpty())
                continue;
            out->append({{u"BOLUM"_s, source.title},
                         {u"KAYIT"_s, number},
                         {u"SUTUN"_s, record.fieldName(i)},
                         {u"ALAN"_s, fieldName(source, record.fieldName(i))},
                         {u"DEGER"_s, text}});
        }
    }
    // next() returns false at the end of the rows and also when fetching fails. Without this test
    // a read that broke off halfway would pass for a complete report.
    if (query.lastError().isValid()) {
        *error = u"Kişisel veri raporu hazırlanamadı (%1): %2"_s.arg(source.title,
                                                                     query.lastError().text());
        return false;
    }
    return true;
}

} // namespace

QString caption()
{
    return u"Kişisel Veri Raporu"_s;
}

std::optional<QList<QVariantHash>> rows(QSqlDatabase db, qint64 sira, QString *error)
{
    QString failure;
    // Holds `failure` by reference, so the message must be set before the call. The caller's
    // `error` may be null; the text is then dropped and the missing value alone tells of the
    // failure.
    const auto failed = [&]() -> std::optional<QList<QVariantHash>> {
        if (error)
            *error = failure;
        return std::nullopt;
    };
    // A number the KARTID columns (INTEGER) cannot hold names nobody.
    if (sira < std::numeric_limits<int>::min() || sira > std::numeric_limits<int>::max())
        return QList<QVariantHash>();
    QList<QVariantHash> out;
    if (!readSource(db,
                    {u"Personel Kaydı (KART)"_s, u"SELECT * FROM KART WHERE SIRA = ?"_s, false,
                     registerCaptions()},
                    sira, &out, &failure))
        return failed();
    // A row found by its SIRA has at least that field filled, so an empty list means there is no
    // such person. The other tables are then not searched, even if they still hold rows with this
    // number.
    if (out.isEmpty())
        return out;
    // The order of this list is the order of the sections on paper, and each ORDER BY decides
    // which record gets KAYIT 1.
    const QList<Source> sources{
        {u"Geçiş Hakları (HAKEDIS)"_s,
         u"SELECT * FROM HAKEDIS WHERE KARTID = ? ORDER BY BASTAR, BASSAAT"_s,
         false,
         {{u"BASTAR"_s, u"Tarihinden"_s},
          {u"BITTAR"_s, u"Tarihine"_s},
          {u"OGUNADI"_s, u"Hesap Tipi"_s},
          {u"MIKTAR"_s, u"Giriş Sayısı"_s}}},
        {u"Kontör Hakları (KONTORHAKKI)"_s,
         u"SELECT * FROM KONTORHAKKI WHERE KARTID = ? ORDER BY TARIH, TARIHB"_s,
         false,
         {{u"TARIH"_s, u"Tarih"_s}, {u"KONTOR"_s, u"Kontör"_s}, {u"TARIHB"_s, u"Son Gün"_s}}},
        {u"Geçişler (ISLEM)"_s, u"SELECT * FROM ISLEM WHERE ILGILIKISIKOD = ? ORDER BY SIRAKOD"_s,
         true, passageCaptions()},
        {u"Para Yüklemeleri (PARAYUKLEME)"_s,
         u"SELECT * FROM PARAYUKLEME WHERE KARTID = ? ORDER BY TARIH, SIRA"_s,
         false,
         {{u"TARIH"_s, u"Tarih"_s},
          {u"FIYATI"_s, u"Tutar"_s},
          {u"TARIH2"_s, u"Son Gün"_s},
          {u"ADSOYAD"_s, u"Ad Soyad"_s}}},
    };
    for (const Source &source : sources)
        if (!readSource(db, source, sira, &out, &failure))
            return failed();

    // The audit rows that name the person: a passage of theirs as it stood before a change, or
    // a change made to one of their passages (its subject is "SIRAKOD = n").
    QSet<QString> passageKeys;
    {
        // Collects the person's passages in the form the audit table uses for its subject, so that
        // one set lookup settles a match: passage 815 becomes "SIRAKOD = 815".
        QSqlQuery keys(db);
        keys.setForwardOnly(true);
        keys.prepare(u"SELECT SIRAKOD FROM ISLEM WHERE ILGILIKISIKOD = ?"_s);
        keys.addBindValue(QString::number(sira));
        if (!keys.exec()) {
            failure = u"Kişisel veri raporu hazırlanamadı: %1"_s.arg(keys.lastError().text());
            return failed();
        }
        while (keys.next())
            passageKeys.insert(u"SIRAKOD = %1"_s.arg(keys.value(0).toLongLong()));
    }
    // For person 42 this is "ILGILIKISIKOD":"42" with the quotes included. The closing quote keeps
    // 42 from matching 420.
    const QString token = u"\"ILGILIKISIKOD\":\"%1\""_s.arg(sira);
    // Deliberately fetches too much: besides the rows whose earlier state contains the token, it
    // returns every row about a passage, whoever's it is. namesThem() then narrows them down. The
    // placeholder takes the token, not the person's number, which is one reason readSource()
    // cannot run it.
    const Source audit{u"Değişiklik Kayıtları (DEGISIKLIKKAYDI)"_s,
                       u"SELECT * FROM DEGISIKLIKKAYDI WHERE ONCEKI CONTAINING ? OR KONU STARTING"
                       " WITH 'SIRAKOD = ' ORDER BY KAYITNO"_s,
                       false,
                       {{u"KAYITNO"_s, u"Kayıt No"_s},
                        {u"KULLANICI"_s, u"Kullanıcı"_s},
                        {u"ZAMAN"_s, u"Zaman"_s},
                        {u"EYLEM"_s, u"İşlem"_s},
                        {u"KONU"_s, u"Komut / Kayıt"_s},
                        {u"ONCEKI"_s, u"Önceki Hali"_s}}};
    // Either test is enough. The token finds passages that were the person's before the change,
    // even if they were since deleted or moved to someone else; the subject finds changes to
    // passages that are theirs now.
    const auto namesThem = [&](const QSqlQuery &q) {
        const QString before = printed(u"ONCEKI"_s, q.value(u"ONCEKI"_s));
        return before.contains(token)
               || passageKeys.contains(printed(u"KONU"_s, q.value(u"KONU"_s)));
    };
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(audit.sql);
        query.addBindValue(token);
        if (!query.exec()) {
            failure = u"Kişisel veri raporu hazırlanamadı (%1): %2"_s.arg(audit.title,
                                                                          query.lastError().text());
            return failed();
        }
        int number = 0;
        while (query.next()) {
            if (!namesThem(query))
                continue;
            // Counted after the filter, so other people's audit rows leave no gaps in KAYIT.
            ++number;
            // A fixed list rather than the query's record, so these columns print in this order
            // whatever else the table holds.
            for (const QString &column :
                 {u"KAYITNO"_s, u"KULLANICI"_s, u"ZAMAN"_s, u"EYLEM"_s, u"KONU"_s, u"ONCEKI"_s}) {
                const QVariant value = query.value(column);
                if (value.isNull())
                    continue;
                out.append({{u"BOLUM"_s, audit.title},
                            {u"KAYIT"_s, number},
                            {u"SUTUN"_s, column},
                            {u"ALAN"_s, fieldName(audit, column)},
                            {u"DEGER"_s, printed(column, value)}});
            }
        }
        if (query.lastError().isValid()) {
            failure = u"Kişisel veri raporu hazırlanamadı (%1): %2"_s.arg(audit.title,
                                                                          query.lastError().text());
            return failed();
        }
    }
    return out;
}

// Groups are runs of equal BOLUM values. This works because rows() finishes one source before it
// starts the next; mixing sources would repeat the section headings.
TableReport layout(qint64 sira)
{
    TableReport r;
    r.name = caption();
    r.titleLines = {u"KİŞİSEL VERİ RAPORU"_s, u"Personel Sıra No: %1"_s.arg(sira)};
    // The bracketed names are keys of the lines from rows(). SUTUN is in the lines too but has no
    // column here, since ALAN already contains the column name.
    r.columns = {{u"Kayıt"_s, u"[KAYIT]"_s, 0.6},
                 {u"Alan"_s, u"[ALAN]"_s, 2},
                 {u"Değer"_s, u"[DEGER]"_s, 5}};
    TableReport::Group section;
    section.field = u"BOLUM"_s;
    section.headerLines = {{u"[BOLUM]"_s}};
    section.columnHeadsInHeader = true;
    section.footer = {u"[GROUPCOUNT] Satır"_s};
    r.groups = {section};
    r.summary = u"[COUNT] Satır"_s;
    return r;
}

} // namespace PersonDataReport
