#include "AuditTrailList.h"

#include "DisplayFormats.h"
#include "QueryRows.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace AuditTrailList {

namespace {

constexpr qsizetype kProgressSteps = 1000;
constexpr qsizetype kRowsPerProgress = 500;

// A text up to so many bytes comes inside the row, a longer one as a blob, read by itself:
// fetching a blob per row was most of a long list's time. The row carries four bytes per
// character of the limit, so each limit is about what its column usually holds: a row key or a
// statement, and one passage row as JSON.
constexpr int kSubjectInlineBytes = 1000;
constexpr int kBeforeInlineBytes = 2500;

// `column` twice: "<column>_KISA" when it fits inline, "<column>" as the blob when it does not.
QString textColumn(const QString &column, int inlineBytes)
{
    return u"IIF(OCTET_LENGTH(%1) <= %2, CAST(%1 AS VARCHAR(%2) CHARACTER SET UTF8), NULL) AS "
           "%1_KISA, IIF(OCTET_LENGTH(%1) > %2, %1, NULL) AS %1"_s.arg(column)
               .arg(inlineBytes);
}

// A text blob comes as the bytes of the connection's UTF-8.
QString blobText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                          : value.toString();
}

// "2026-03-05 23:59:59.0000" as the list prints it, "05.03.2026 23:59:59".
QString printedTime(const QString &iso)
{
    return u"%1.%2.%3 %4"_s.arg(iso.mid(8, 2), iso.mid(5, 2), iso.left(4), iso.mid(11, 8));
}

} // namespace

QString caption()
{
    return u"Değişiklik Kaydı Listesi"_s;
}

QString checkInput(QDate from, QDate to)
{
    if (!from.isValid() || !to.isValid())
        return u"Lütfen başlangıç ve bitiş tarihlerini giriniz."_s;
    if (from > to)
        return u"Başlangıç tarihi bitiş tarihinden sonra olamaz."_s;
    return QString();
}

std::optional<QList<QVariantHash>> rows(QSqlDatabase db, QDate from, QDate to, QString *error,
                                        const Progress &progress)
{
    if (const QString bad = checkInput(from, to); !bad.isEmpty()) {
        if (error)
            *error = bad;
        return std::nullopt;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Rows come in time order along the ZAMAN index, so the first ones arrive at once and the
    // progress can follow the time; ties are put in number order below. The time comes as text:
    // it is printed, and makes no date-time object per row.
    query.prepare(u"SELECT KAYITNO, CAST(ZAMAN AS VARCHAR(24)) AS ZAMAN, KULLANICI, EYLEM, %1, %2"
                  " FROM DEGISIKLIKKAYDI WHERE ZAMAN >= ? AND ZAMAN < ? ORDER BY ZAMAN"_s
                      .arg(textColumn(u"KONU"_s, kSubjectInlineBytes),
                           textColumn(u"ONCEKI"_s, kBeforeInlineBytes)));
    // The end is the start of the next day, so every moment of the last day counts.
    const QDateTime start(from, QTime(0, 0));
    const QDateTime end(to.addDays(1), QTime(0, 0));
    query.addBindValue(start);
    query.addBindValue(end);
    if (!query.exec()) {
        if (error)
            *error = u"Liste hazırlanamadı: %1"_s.arg(query.lastError().text());
        return std::nullopt;
    }
    const qint64 rangeSeconds = start.secsTo(end);
    const auto step = [&](const QVariantHash &row, qsizetype count) {
        if (count % kRowsPerProgress != 0)
            return;
        const QDateTime at = QDateTime::fromString(row.value(u"ZAMAN"_s).toString().left(19),
                                                   u"yyyy-MM-dd HH:mm:ss"_s);
        progress.report(start.secsTo(at) * kProgressSteps / rangeSeconds, kProgressSteps);
    };
    QList<QVariantHash> out = queryRows(query, step);
    if (query.lastError().isValid()) {
        if (error)
            *error = u"Liste hazırlanamadı: %1"_s.arg(query.lastError().text());
        return std::nullopt;
    }
    std::stable_sort(out.begin(), out.end(), [](const QVariantHash &a, const QVariantHash &b) {
        const QString timeA = a.value(u"ZAMAN"_s).toString();
        const QString timeB = b.value(u"ZAMAN"_s).toString();
        if (timeA != timeB)
            return timeA < timeB;
        return a.value(u"KAYITNO"_s).toLongLong() < b.value(u"KAYITNO"_s).toLongLong();
    });
    for (QVariantHash &row : out) {
        row.insert(u"ZAMAN"_s, printedTime(row.value(u"ZAMAN"_s).toString()));
        for (const QString &column : {u"KONU"_s, u"ONCEKI"_s}) {
            const QString shortColumn = column + u"_KISA"_s;
            const QVariant inlineText = row.take(shortColumn);
            row.insert(column,
                       inlineText.isNull() ? blobText(row.value(column)) : inlineText.toString());
        }
    }
    progress.report(kProgressSteps, kProgressSteps);
    return out;
}

TableReport layout(QDate from, QDate to)
{
    TableReport r;
    r.name = caption();
    r.landscape = true;
    r.titleLines = {u"DEĞİŞİKLİK KAYDI LİSTESİ"_s,
                    u"%1 - %2"_s.arg(DisplayFormats::date(from), DisplayFormats::date(to))};
    r.columns = {{u"Kayıt No"_s, u"[KAYITNO]"_s, 0.7},   {u"Zaman"_s, u"[ZAMAN]"_s, 1.4},
                 {u"Kullanıcı"_s, u"[KULLANICI]"_s, 1},  {u"İşlem"_s, u"[EYLEM]"_s, 1.4},
                 {u"Komut / Kayıt"_s, u"[KONU]"_s, 2.5}, {u"Önceki Hali"_s, u"[ONCEKI]"_s, 4}};
    r.summary = u"[COUNT] Adet Kayıt"_s;
    return r;
}

} // namespace AuditTrailList
