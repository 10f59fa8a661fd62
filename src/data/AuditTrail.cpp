/*
 * Writes and reads back what the audit trail needs, in the caller's own unit of work. The caller
 * takes the old rows with readRows() before its change, turns them into text with rowsText(), and
 * hands that text to record() in an Entry. Secrets are masked on two paths: readRows() masks
 * column values, record() masks the statement. The text of the old rows is stored as it is given,
 * so it must come from readRows().
 */
#include "AuditTrail.h"

#include "AuditSecrets.h"
#include "QueryRows.h"
#include "UnitOfWork.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace AuditTrail {

QString deleteRowAction()
{
    return u"Satır Sil"_s;
}

QString manualInsertAction()
{
    return u"Tuvalet Hareket Kaydet (yeni)"_s;
}

QString manualUpdateAction()
{
    return u"Tuvalet Hareket Kaydet"_s;
}

QString manualDeleteAction()
{
    return u"Tuvalet Hareket Sil"_s;
}

QString sqlAction()
{
    return u"SQL Çalıştır"_s;
}

QString upgradeAction()
{
    return u"Yeni SQL ler"_s;
}

namespace {
// Every way in names its user; this only marks a caller that passed none.
QString noUser()
{
    return u"(oturum açılmadan)"_s;
}
} // namespace

bool record(UnitOfWork &work, const Entry &entry)
{
    // Read inside the change's transaction, just before the insert, as every row number is.
    QSqlQuery largest = work.prepare(u"SELECT MAX(KAYITNO) FROM DEGISIKLIKKAYDI"_s);
    if (!work.exec(largest) || !largest.next())
        return false;
    // MAX over an empty table is NULL, which toInt() turns into 0, so the first entry gets 1;
    // after 41 comes 42.
    const int number = largest.value(0).toInt() + 1;
    largest.finish();
    // The user is cut to 50 characters and the action to 40. Empty old rows are stored as NULL,
    // not as an empty text.
    return work.exec(u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU, ONCEKI)"
                     " VALUES (?, ?, ?, ?, ?, ?)"_s,
                     {number, entry.user.isEmpty() ? noUser() : entry.user.left(50), entry.when,
                      entry.action.left(40), AuditSecrets::maskStatement(entry.subject),
                      entry.before.isEmpty() ? QVariant() : QVariant(entry.before)});
}

std::optional<QList<QVariantMap>> readRows(UnitOfWork &work, const QString &table,
                                           const QString &where, const QVariantList &values)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside `where` stays as it
    // is. The values are bound in order, one for each "?".
    QSqlQuery query = work.prepare(u"SELECT * FROM %1 WHERE %2"_s.arg(table, where));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!work.exec(query))
        return std::nullopt;
    const QStringList secrets = AuditSecrets::columnsOf(table);
    QList<QVariantMap> rows = queryRows<QVariantMap>(query);
    for (QVariantMap &row : rows) {
        for (const QString &secret : secrets) {
            const auto value = row.find(secret);
            // A NULL secret stays NULL, so the trail still tells a password that was set from
            // none.
            if (value != row.end() && !value->isNull())
                *value = AuditSecrets::mask();
        }
    }
    return rows;
}

namespace {
QJsonValue jsonValue(const QVariant &value)
{
    // Tested before the type, since a NULL column still carries one and would otherwise become an
    // empty text or 0.
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray: {
        // A text blob comes as UTF-8; anything that is not text (a photograph) as base64.
        const QByteArray bytes = value.toByteArray();
        const QString text = QString::fromUtf8(bytes);
        // Bytes that are not valid UTF-8 decode to a replacement character and do not encode back
        // to themselves: a lone 0xFF would return as three bytes.
        if (text.toUtf8() == bytes && !bytes.contains('\0'))
            return text;
        return u"base64:"_s + QString::fromLatin1(bytes.toBase64());
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return value.toDouble();
    default:
        return value.toString();
    }
}
} // namespace

QString rowsText(const QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return QString();
    QJsonArray array;
    for (const QVariantMap &row : rows) {
        QJsonObject object;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            object.insert(it.key(), jsonValue(it.value()));
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace AuditTrail
