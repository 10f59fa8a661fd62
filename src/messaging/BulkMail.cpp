/*
 * Checks a mail draft, formats its recipient list and reads the members' addresses from the
 * database. The functions keep no state; the entries made by entryFor() end in a semicolon, and
 * joinedRecipients() depends on that.
 */
#include "BulkMail.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace BulkMail {

Problem check(const MailDraft &draft)
{
    // A sender or subject of nothing but spaces counts as missing. The body and the attachments
    // are not checked.
    if (draft.sender.trimmed().isEmpty())
        return Problem::NoSender;
    if (draft.recipients.isEmpty())
        return Problem::NoRecipients;
    if (draft.subject.trimmed().isEmpty())
        return Problem::NoSubject;
    return Problem::None;
}

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::NoSender:
        return u"Gönderenin Mail Adresi Girilmeli !..."_s;
    case Problem::NoRecipients:
        return u"E-Postanın Kime Gideceği Girilmeli !..."_s;
    case Problem::NoSubject:
        return u"E-Postanın Konusu Girilmeli !..."_s;
    case Problem::None:
        break;
    }
    return {};
}

QString entryFor(const QString &address)
{
    return address + u';';
}

QString joinedRecipients(const QStringList &entries)
{
    // The entries bring their own separators: "a;" and "b;" join to "a;b;", and chop(1) leaves
    // "a;b". An empty list stays empty.
    QString joined = entries.join(QString());
    joined.chop(1);
    return joined;
}

QString countText(qsizetype entries)
{
    return u"Toplam : ( %1 )"_s.arg(entries);
}

bool memberEntries(QSqlDatabase db, QStringList *entries, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT EMAIL FROM KART ORDER BY UYENO"_s)) {
        *error = u"Üyelerin e-posta adresleri okunamadı.\n\nVeritabanının mesajı: "_s
                 + query.lastError().text();
        return false;
    }
    // Cleared only after the query succeeded, so a failed one leaves the caller's list as it was.
    entries->clear();
    while (query.next()) {
        // A NULL column reads as an empty string and is skipped like a blank one. Duplicates are
        // kept.
        const QString address = query.value(0).toString().trimmed();
        if (!address.isEmpty())
            entries->append(entryFor(address));
    }
    return true;
}

} // namespace BulkMail
