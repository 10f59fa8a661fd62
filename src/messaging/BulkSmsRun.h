#pragma once

#include "Progress.h"
#include "SmsRequestBody.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

class SmsGateway;

// "Toplu Sms Gönder": one request per ticked row of the recipient list, in list order, with a
// pause of 1 ms between requests, through the first SMS account. No account sends nothing.
//
// The requests run on the window's thread one at a time without blocking it: each is started
// when the one before has answered, failed or run out of time, and the window's own event loop
// carries them, so it keeps painting. A failed request does not stop the run; the answers are
// not evaluated.
class BulkSmsRun : public QObject
{
    Q_OBJECT
public:
    explicit BulkSmsRun(SmsGateway &gateway, QObject *parent = nullptr);
    ~BulkSmsRun() override;

    // Reads the account and the ticked rows and starts; finished() follows, also when there is
    // nothing to send. False with the database's message in `error` when a read fails; nothing
    // is sent then. `progress`, which must outlive the run, hears the requests answered of the
    // total with progressText(); a cancel it is asked for aborts the request in flight and ends
    // the run, and finished() follows.
    bool start(QSqlDatabase db, const QString &message, const Progress &progress, QString *error);

    bool isRunning() const { return m_running; }
    int total() const { return int(m_numbers.size()); }
    int done() const { return m_done; }
    int failed() const { return m_failed; }
    QString lastAnswer() const { return m_lastAnswer; }
    // "Gönderilen: 1 / 3   Gönderilemeyen: 0"
    QString progressText() const;

signals:
    void finished();

private:
    void sendNext();
    void takeAnswer(const std::optional<QByteArray> &answer);
    void finish();
    void report() const;

    SmsGateway &m_gateway;
    SmsCredentials m_account;
    QString m_message;
    QStringList m_numbers;
    int m_done = 0;
    int m_failed = 0;
    QString m_lastAnswer;
    const Progress *m_progress = nullptr;
    bool m_running = false;
    bool m_stopping = false;
};
