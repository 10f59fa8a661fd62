#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the bulk e-mail screen holds: the sender, the subject, the body, the recipient entries
// (each an address followed by ";") and the attachments' full paths.
struct MailDraft
{
    QString sender;
    QString subject;
    QString body;
    QStringList recipients;
    QStringList attachments;
};

// The rules of "Toplu Mail Gönder" apart from its widgets.
namespace BulkMail {

// The first check "Mail Gönder" fails, in the order they are made.
enum class Problem { None, NoSender, NoRecipients, NoSubject };

Problem check(const MailDraft &draft);
// The error text of a problem; empty for None.
QString problemText(Problem problem);

// The entry of one address in the recipient list.
QString entryFor(const QString &address);
// Every entry joined in list order without the final character: the addresses separated by
// ";" without a trailing one.
QString joinedRecipients(const QStringList &entries);
// "Toplam : ( n )".
QString countText(qsizetype entries);

// The entries of every person with an e-mail address, in UYENO order; false with the
// database's message in `error`. A blank address counts as none.
bool memberEntries(QSqlDatabase db, QStringList *entries, QString *error);

} // namespace BulkMail
