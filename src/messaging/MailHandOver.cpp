#include "MailHandOver.h"

#include <QProcess>
#include <QUrl>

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
    args << u"mailto:"_s + QString::fromLatin1(QUrl::toPercentEncoding(message.recipients, "@;,+"));
    return args;
}

bool handOver(const MailMessage &message)
{
    return QProcess::startDetached(program(), arguments(message));
}

} // namespace MailHandOver
