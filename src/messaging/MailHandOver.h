#pragma once

#include <QString>
#include <QStringList>

// A prepared e-mail for the user's mail program: one recipient string (addresses separated by
// ";"), subject, body and the files to attach, by full path.
struct MailMessage
{
    QString originator;
    QString recipients;
    QString subject;
    QString body;
    QStringList attachments;
};

// Hands a prepared e-mail to the user's mail program, which shows it for the user to send.
namespace MailHandOver {

// The program that takes the message on this system.
QString program();
// Its arguments, one per value: no shell ever sees them. The recipients go as a mailto address
// with every character but the address's own percent-encoded, so no text of the list can turn
// into an option or a header of the message.
QStringList arguments(const MailMessage &message);
// Starts the mail program with the message and does not wait for it: xdg-email on Linux, the
// simple mail interface on Windows, whose send dialog `parentWindow` (a native window id) owns.
// When no mail program can take it nothing happens: false, and the caller says nothing either.
bool handOver(const MailMessage &message, quintptr parentWindow = 0);

} // namespace MailHandOver
