/*
 * Starts a chromium process, reads its debugging address from the error output, connects a
 * WebSocket to it and attaches to a fresh page. Page operations go through call(), which sends a
 * numbered JSON command and runs the event loop until the socket's handler has stored the answer
 * with the same number. start() has to succeed first, because it sets the session that ties later
 * commands to the page. Callers block meanwhile, but other events of the test's thread are still
 * handled.
 */
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>

// Debian's chromium, headless, driven over its DevTools socket on loopback: one page whose
// size, address and script the test sets, and whose screen it takes. Everything but loopback is
// sent to a proxy that is not there, so the browser reaches nothing else.
class HeadlessBrowser
{
public:
    // Empty when chromium is not on the PATH; start() then fails at once.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

    // The browser is asked to quit, killed after 5 s if it has not, and waited for again, so it
    // has normally ended before the members, its profile folder among them, are destroyed.
    ~HeadlessBrowser()
    {
        m_socket.close();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts the browser and opens a blank page; false with `error` when it cannot.
    bool start(QString *error)
    {
        // waitForReadyRead() watches only the current read channel, and the address is announced
        // on standard error.
        m_process.setReadChannel(QProcess::StandardError);
        // Debugging port 0 lets the browser take a free port, so the address is known only from
        // what it prints.
        m_process.start(program(),
                        {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                         QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                         QStringLiteral("--disable-background-networking"),
                         QStringLiteral("--disable-component-update"),
                         QStringLiteral("--disable-sync"), QStringLiteral("--disable-extensions"),
                         QStringLiteral("--proxy-server=http://127.0.0.1:9"),
                         QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"),
                         QStringLiteral("--remote-debugging-address=127.0.0.1"),
                         QStringLiteral("--remote-debugging-port=0"),
                         QStringLiteral("--user-data-dir=") + m_profile.path(),
                         QStringLiteral("about:blank")});
        QString said;
        const QRegularExpression listening(QStringLiteral("DevTools listening on (ws://\\S+)"));
        QDeadlineTimer deadline(60'000);
        QRegularExpressionMatch match;
        while (!(match = listening.match(said)).hasMatch()) {
            // A second without output is no failure: the wait goes on until the 60 s are over or
            // the process has ended.
            if (deadline.hasExpired() || !m_process.waitForReadyRead(1000)) {
                if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                    *error = QStringLiteral("chromium did not start: ") + said.right(2000);
                    return false;
                }
            }
            said += QString::fromLocal8Bit(m_process.readAllStandardError());
        }
        // Only answers carry an id; events the browser sends unasked have none and are dropped.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString &text) {
                             const QJsonObject message
                                 = QJsonDocument::fromJson(text.toUtf8()).object();
                             if (message.contains(QStringLiteral("id")))
                                 m_answers.insert(message.value(QStringLiteral("id")).toInt(),
                                                  message);
                         });
        m_socket.open(QUrl(match.captured(1)));
        // Uses what is left of the same 60 s. If no connection comes, the calls below return empty
        // at once and the missing session reports the failure.
        while (m_socket.state() != QAbstractSocket::ConnectedState && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // m_session is still empty, so this call and the next go to the browser itself although
        // onPage is true.
        const QJsonObject target = call(QStringLiteral("Target.createTarget"),
                                        {{QStringLiteral("url"), QStringLiteral("about:blank")}});
        // With flatten, the page shares this socket and its commands are told apart by their
        // sessionId.
        const QJsonObject attached = call(QStringLiteral("Target.attachToTarget"),
                                          {{QStringLiteral("targetId"),
                                            target.value(QStringLiteral("targetId"))},
                                           {QStringLiteral("flatten"), true}});
        m_session = attached.value(QStringLiteral("sessionId")).toString();
        if (m_session.isEmpty()) {
            *error = QStringLiteral("no page from chromium: ") + m_lastError;
            return false;
        }
        return true;
    }

    // Runs `method` on the page (or on the browser when `onPage` is false) and returns its
    // result; empty with lastError() set when it failed or took longer than 30 s.
    QJsonObject call(const QString &method, const QJsonObject &params = {}, bool onPage = true)
    {
        // Numbers are not reused, so an answer that comes after its call timed out cannot be taken
        // for a later one's.
        const int id = ++m_nextId;
        QJsonObject message{{QStringLiteral("id"), id},
                            {QStringLiteral("method"), method},
                            {QStringLiteral("params"), params}};
        if (onPage && !m_session.isEmpty())
            message.insert(QStringLiteral("sessionId"), m_session);
        m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        QDeadlineTimer deadline(30'000);
        // Processing events is what lets the handler fill m_answers; a plain sleep here would
        // never see the answer. A lost connection ends the wait early.
        while (!m_answers.contains(id) && !deadline.hasExpired()
               && m_socket.state() == QAbstractSocket::ConnectedState)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QJsonObject answer = m_answers.take(id);
        // Set anew by each call, so a success clears an earlier error.
        m_lastError = answer.contains(QStringLiteral("error"))
                          ? QString::fromUtf8(QJsonDocument(answer).toJson())
                      : answer.isEmpty() ? QStringLiteral("no answer to ") + method
                                         : QString();
        return answer.value(QStringLiteral("result")).toObject();
    }

    QString lastError() const { return m_lastError; }

    // The value of `expression` in the page.
    QJsonValue evaluate(const QString &expression)
    {
        // The protocol's result holds a remote object, itself named result, whose value is the
        // plain JSON copy asked for by returnByValue. A failed call gives an undefined value.
        return call(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), expression},
                                                         {QStringLiteral("returnByValue"), true}})
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }

    void setSize(int width, int height, bool phone)
    {
        // At scale factor 1 a page 390 wide gives a screenshot 390 pixels wide.
        call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
             {{QStringLiteral("width"), width},
              {QStringLiteral("height"), height},
              {QStringLiteral("deviceScaleFactor"), 1},
              {QStringLiteral("mobile"), phone}});
    }

    // Opens `url` and waits until the page has loaded.
    bool open(const QString &url)
    {
        call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
        // The blank start page is already complete, so the address is checked as well.
        return waitFor(QStringLiteral("document.readyState === 'complete' && location.href !== "
                                      "'about:blank'"));
    }

    // Polls until `condition` is the boolean true; other truthy values, such as 1 or a text, count
    // as false. The limit is checked between evaluations, so a slow one can overrun it.
    bool waitFor(const QString &condition, int ms = 15'000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (evaluate(condition).toBool())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        }
        return false;
    }

    // PNG bytes, empty when the call failed.
    QByteArray screenshot()
    {
        return QByteArray::fromBase64(call(QStringLiteral("Page.captureScreenshot"),
                                           {{QStringLiteral("format"), QStringLiteral("png")}})
                                          .value(QStringLiteral("data"))
                                          .toString()
                                          .toLatin1());
    }

private:
    // Declared before the process so that it is destroyed after it.
    QTemporaryDir m_profile;
    QProcess m_process;
    QWebSocket m_socket;
    QString m_session;
    QString m_lastError;
    int m_nextId = 0;
    QHash<int, QJsonObject> m_answers;
};
