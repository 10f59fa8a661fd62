#include "BulkSmsRun.h"

#include "SmsAccounts.h"
#include "SmsGateway.h"
#include "SmsRecipients.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Counted from one answer to the next request, not from request to request.
constexpr int kPauseMs = 1;
} // namespace

BulkSmsRun::BulkSmsRun(SmsGateway &gateway, QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
{
}

// A request still in flight would answer into a run that is gone.
BulkSmsRun::~BulkSmsRun()
{
    m_stopping = true;
    if (m_progress)
        m_progress->setOnCancel({});
    m_progress = nullptr;
    if (m_running)
        m_gateway.abort();
}

bool BulkSmsRun::start(QSqlDatabase db, const QString &message, const Progress &progress,
                       QString *error)
{
    if (m_running)
        return false;
    std::optional<SmsCredentials> account;
    QStringList numbers;
    if (!SmsAccounts::firstAccount(db, &account, error))
        return false;
    if (account && !SmsRecipients::tickedNumbers(db, &numbers, error))
        return false;
    m_account = account.value_or(SmsCredentials{});
    m_message = message;
    m_numbers = numbers;
    m_done = 0;
    m_failed = 0;
    m_lastAnswer.clear();
    m_running = true;
    m_stopping = false;
    m_progress = &progress;
    progress.setOnCancel([this] {
        if (m_running)
            m_gateway.abort();
    });
    report();
    QTimer::singleShot(0, this, &BulkSmsRun::sendNext);
    return true;
}

QString BulkSmsRun::progressText() const
{
    return u"Gönderilen: %1 / %2   Gönderilemeyen: %3"_s.arg(m_done).arg(total()).arg(m_failed);
}

void BulkSmsRun::report() const
{
    if (m_progress)
        m_progress->report(m_done, total(), progressText());
}

void BulkSmsRun::sendNext()
{
    if (m_stopping || (m_progress && m_progress->cancelRequested()) || m_done >= m_numbers.size()) {
        finish();
        return;
    }
    // The answer may come after the run is gone (destroyed with a request in flight).
    m_gateway.post(smsRequestBody(m_account, m_message, m_numbers.at(m_done)),
                   [self = QPointer<BulkSmsRun>(this)](std::optional<QByteArray> answer) {
                       if (self)
                           self->takeAnswer(answer);
                   });
}

void BulkSmsRun::takeAnswer(const std::optional<QByteArray> &answer)
{
    ++m_done;
    if (answer)
        m_lastAnswer = QString::fromUtf8(*answer);
    else
        ++m_failed;
    report();
    QTimer::singleShot(kPauseMs, this, &BulkSmsRun::sendNext);
}

void BulkSmsRun::finish()
{
    m_running = false;
    if (m_progress)
        m_progress->setOnCancel({});
    m_progress = nullptr;
    emit finished();
}
