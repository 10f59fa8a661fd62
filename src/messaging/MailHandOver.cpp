/*
 * Turns one MailMessage into what the platform's mail interface takes. On Windows handOver() fills
 * a wide-text copy for SimpleMapi::send(); elsewhere it starts program() with arguments() as a
 * detached process, so true there means only that the process was started.
 */
#include "MailHandOver.h"

#include <QProcess>
#include <QUrl>

#ifdef Q_OS_WIN
#include "SimpleMapi.h"
#endif

using namespace Qt::StringLiterals;

namespace MailHandOver {

QString program()
{
    return u"xdg-email"_s;
}

QStringList arguments(const MailMessage &message)
{
    // xdg-email has no sender option: the mail program sends from its own account.
    QStringList args{u"--utf8"_s, u"--subject"_s, message.subject, u"--body"_s, message.body};
    for (const QString &path : message.attachments)
        args << u"--attach"_s << path;
    // The characters "@", ";", "," and "+" stay as they are: "a b;c?d" becomes "a%20b;c%3Fd", so a
    // "?" cannot begin the header part of the mailto address.
    args << u"mailto:"_s + QString::fromLatin1(QUrl::toPercentEncoding(message.recipients, "@;,+"));
    return args;
}

bool handOver(const MailMessage &message, quintptr parentWindow)
{
#ifdef Q_OS_WIN
    SimpleMapiMessage mail{message.originator.toStdWString(),
                           message.recipients.toStdWString(),
                           message.subject.toStdWString(),
                           message.body.toStdWString(),
                           {}};
    for (const QString &path : message.attachments)
        mail.attachments.push_back(path.toStdWString());
    return SimpleMapi::send(mail, reinterpret_cast<void *>(parentWindow));
#else
    Q_UNUSED(parentWindow)
    return QProcess::startDetached(program(), arguments(message));
#endif
}

} // namespace MailHandOver
