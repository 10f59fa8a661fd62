#include "AuditTrailList.h"

#include "QueryRows.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace AuditTrailList {

namespace {
// A text blob comes as the bytes of the connection's UTF-8.
QString blobText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                          : value.toString();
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

std::optional<QList<QVariantHash>> rows(QSqlDatabase db, QDate from, QDate to, QString *error)
{
    if (const QString bad = checkInput(from, to); !bad.isEmpty()) {
        if (error)
            *error = bad;
        return std::nullopt;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The end is the start of the next day, so every moment of the last day counts.
    query.prepare(u"SELECT KAYITNO, ZAMAN, KULLANICI, EYLEM, KONU, ONCEKI FROM DEGISIKLIKKAYDI"
                  " WHERE ZAMAN >= ? AND ZAMAN < ? ORDER BY ZAMAN, KAYITNO"_s);
    query.addBindValue(QDateTime(from, QTime(0, 0)));
    query.addBindValue(QDateTime(to.addDays(1), QTime(0, 0)));
    if (!query.exec()) {
        if (error)
            *error = u"Liste hazırlanamadı: %1"_s.arg(query.lastError().text());
        return std::nullopt;
    }
    QList<QVariantHash> out = queryRows(query);
    for (QVariantHash &row : out) {
        row.insert(u"ZAMAN"_s,
                   row.value(u"ZAMAN"_s).toDateTime().toString(u"dd.MM.yyyy HH:mm:ss"_s));
        for (const QString &column : {u"KONU"_s, u"ONCEKI"_s})
            row.insert(column, blobText(row.value(column)));
    }
    return out;
}

TableReport layout(QDate from, QDate to)
{
    TableReport r;
    r.name = caption();
    r.landscape = true;
    r.titleLines = {u"DEĞİŞİKLİK KAYDI LİSTESİ"_s,
                    u"%1 - %2"_s.arg(from.toString(u"dd.MM.yyyy"_s), to.toString(u"dd.MM.yyyy"_s))};
    r.columns = {{u"Kayıt No"_s, u"[KAYITNO]"_s, 0.7},   {u"Zaman"_s, u"[ZAMAN]"_s, 1.4},
                 {u"Kullanıcı"_s, u"[KULLANICI]"_s, 1},  {u"İşlem"_s, u"[EYLEM]"_s, 1.4},
                 {u"Komut / Kayıt"_s, u"[KONU]"_s, 2.5}, {u"Önceki Hali"_s, u"[ONCEKI]"_s, 4}};
    r.summary = u"[COUNT] Adet Kayıt"_s;
    return r;
}

} // namespace AuditTrailList
