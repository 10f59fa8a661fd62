/*
 * Builds the request address from the settings and sends each message as its own HttpPost, a child
 * of the gateway. post() returns at once and reports through `done`; send() wraps it in a local
 * event loop to wait for the answer. The children double as the list of open requests, which is
 * where abort() finds them.
 */
#include "SmsGateway.h"

#include "AppSettings.h"

#include "HttpPost.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const auto kPath = u"/httppost/requestxml.aspx"_s;
} // namespace

SmsGateway::SmsGateway(QUrl endpoint, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_timeoutMs(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs)
{
}

std::unique_ptr<SmsGateway> SmsGateway::fromSettings(const AppSettings &settings, QObject *parent)
{
    bool ok = false;
    // Text that is no whole number gives the default here; "0" or "-5" does parse and is replaced
    // by the default in the constructor.
    const int timeout = settings.value(u"SmsGatewayTimeoutMs"_s, kDefaultTimeoutMs).toInt(&ok);
    return std::make_unique<SmsGateway>(endpointFor(settings.smsGatewayUrl()),
                                        ok ? timeout : kDefaultTimeoutMs, parent);
}

QUrl SmsGateway::endpointFor(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return {};
    QUrl url(text.contains(u"://"_s) ? text : u"http://"_s + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return {};
    // Only scheme, host and port come from the setting; the gateway's path is fixed.
    url.setUserInfo(QString());
    url.setPath(kPath);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void SmsGateway::post(const QByteArray &body, std::function<void(std::optional<QByteArray>)> done)
{
    if (!m_endpoint.isValid()) {
        // The zero timer puts the report off until post() has returned. send() relies on that: a
        // quit() before exec() would be lost and the loop would wait on.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    HttpPost::start(m_endpoint, "text/xml; charset=utf-8", body, m_timeoutMs, kMaxAnswerBytes,
                    std::move(done), this);
}

void SmsGateway::abort()
{
    for (HttpPost *request : findChildren<HttpPost *>(Qt::FindDirectChildrenOnly))
        request->abort();
}

QString SmsGateway::send(const SmsCredentials &account, const QString &message,
                         const QString &number)
{
    QEventLoop loop;
    QString answer;
    post(smsRequestBody(account, message, number), [&](std::optional<QByteArray> reply) {
        if (reply)
            answer = QString::fromUtf8(*reply);
        loop.quit();
    });
    loop.exec();
    return answer;
}
