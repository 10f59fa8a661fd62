#pragma once

#include "InsideNow.h"

#include <QDate>
#include <QObject>
#include <QSet>

class DataModule;
class SmsGateway;

// Tells someone when a person stays inside too long: one SMS to OverstaySmsTo through the SMS
// gateway with the first SMS account, one e-mail to OverstayMailTo through the mail program,
// once per visit. The visits already told are kept in the settings (by the entry's SIRAKOD,
// for the day in OverstaySentDay), so a restart does not tell them again. With OverstayMinutes
// 0 or missing, or no address set, nothing is ever sent.
class OverstayAlert : public QObject
{
    Q_OBJECT
public:
    explicit OverstayAlert(DataModule &dm, QObject *parent = nullptr);
    ~OverstayAlert() override;

    // OverstayMinutes; 0 when off.
    static int overstayMinutes(const DataModule &dm);

    // Sends what is due for today's `visits`: an SMS and an e-mail for each overstaying visit
    // not told before. A visit is told at most once per way, even when the sending failed.
    void check(const QDate &day, const QList<InsideNow::Visit> &visits);

    // The text sent for a visit.
    static QString message(const InsideNow::Visit &visit);

signals:
    // The gateway answered for the visit (ok) or the request failed.
    void smsFinished(qint64 sirakod, bool ok);

private:
    enum class Channel { Sms, Mail };
    QSet<qint64> sent(Channel channel, const QDate &day) const;
    void remember(Channel channel, const QDate &day, qint64 sirakod);
    void sendSms(const QDate &day, const InsideNow::Visit &visit, const QString &to);
    void sendMail(const QDate &day, const InsideNow::Visit &visit, const QString &to);

    DataModule &m_dm;
    std::unique_ptr<SmsGateway> m_gateway;
};
