#include "OverstayAlert.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DisplayFormats.h"
#include "MailHandOver.h"
#include "SmsAccounts.h"
#include "SmsGateway.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString minutesKey = u"OverstayMinutes"_s;
const QString smsToKey = u"OverstaySmsTo"_s;
const QString mailToKey = u"OverstayMailTo"_s;
const QString sentDayKey = u"OverstaySentDay"_s;

QString sentKey(bool sms)
{
    return sms ? u"OverstaySmsSent"_s : u"OverstayMailSent"_s;
}

} // namespace

OverstayAlert::OverstayAlert(DataModule &dm, QObject *parent)
    : QObject(parent)
    , m_dm(dm)
{
}

OverstayAlert::~OverstayAlert() = default;

int OverstayAlert::overstayMinutes(const DataModule &dm)
{
    bool ok = false;
    const int minutes = dm.settings().value(minutesKey).toString().trimmed().toInt(&ok);
    return ok && minutes > 0 ? minutes : 0;
}

QString OverstayAlert::message(const InsideNow::Visit &visit)
{
    return u"Tuvalette uzun kalış: %1, %2 girişinden beri %3 dakikadır içeride (%4)."_s
        .arg(visit.name.trimmed(), visit.entryTime.toString(DisplayFormats::minutesFormat()))
        .arg(visit.minutesInside)
        .arg(visit.terminal.trimmed());
}

void OverstayAlert::check(const QDate &day, const QList<InsideNow::Visit> &visits)
{
    if (overstayMinutes(m_dm) == 0)
        return;
    const QString smsTo = m_dm.settings().value(smsToKey).toString().trimmed();
    const QString mailTo = m_dm.settings().value(mailToKey).toString().trimmed();
    if (smsTo.isEmpty() && mailTo.isEmpty())
        return;
    const QSet<qint64> smsSent = sent(Channel::Sms, day);
    const QSet<qint64> mailSent = sent(Channel::Mail, day);
    for (const InsideNow::Visit &visit : visits) {
        if (!visit.overstay)
            continue;
        if (!smsTo.isEmpty() && !smsSent.contains(visit.sirakod))
            sendSms(day, visit, smsTo);
        if (!mailTo.isEmpty() && !mailSent.contains(visit.sirakod))
            sendMail(day, visit, mailTo);
    }
}

QSet<qint64> OverstayAlert::sent(Channel channel, const QDate &day) const
{
    const AppSettings &settings = m_dm.settings();
    // Only today's visits can still overstay, so an older day's list is as good as empty.
    if (settings.value(sentDayKey).toString() != day.toString(Qt::ISODate))
        return {};
    QSet<qint64> numbers;
    const QStringList texts = settings.value(sentKey(channel == Channel::Sms))
                                  .toString()
                                  .split(u',', Qt::SkipEmptyParts);
    for (const QString &text : texts)
        numbers.insert(text.toLongLong());
    return numbers;
}

void OverstayAlert::remember(Channel channel, const QDate &day, qint64 sirakod)
{
    AppSettings &settings = m_dm.settings();
    if (settings.value(sentDayKey).toString() != day.toString(Qt::ISODate)) {
        settings.setValue(sentDayKey, day.toString(Qt::ISODate));
        settings.setValue(sentKey(true), QString());
        settings.setValue(sentKey(false), QString());
    }
    const QString key = sentKey(channel == Channel::Sms);
    QString list = settings.value(key).toString();
    if (!list.isEmpty())
        list += u',';
    settings.setValue(key, list + QString::number(sirakod));
    // Written at once: a crash right after must not send the alert again.
    settings.sync();
}

void OverstayAlert::sendSms(const QDate &day, const InsideNow::Visit &visit, const QString &to)
{
    std::optional<SmsCredentials> account;
    QString error;
    // Without an account nothing can be sent; the next check looks again.
    if (!SmsAccounts::firstAccount(m_dm.database(), &account, &error) || !account)
        return;
    if (!m_gateway)
        m_gateway = SmsGateway::fromSettings(m_dm.settings(), this);
    // Remembered before it goes: a gateway that took the message and never answered may have
    // sent it, so a failed request is not tried again.
    const qint64 sirakod = visit.sirakod;
    remember(Channel::Sms, day, sirakod);
    m_gateway->post(smsRequestBody(*account, message(visit), to),
                    [this, sirakod](std::optional<QByteArray> answer) {
                        emit smsFinished(sirakod, answer.has_value());
                    });
}

void OverstayAlert::sendMail(const QDate &day, const InsideNow::Visit &visit, const QString &to)
{
    MailMessage mail;
    mail.recipients = to;
    mail.subject = u"Tuvalette uzun kalış: %1"_s.arg(visit.name.trimmed());
    mail.body = message(visit);
    // The mail program shows the message for sending; it is not offered a second time.
    if (MailHandOver::handOver(mail))
        remember(Channel::Mail, day, visit.sirakod);
}
