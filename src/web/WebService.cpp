/*
 * Starts and stops the web view on a thread of its own. start() checks the address and the TLS
 * files on the caller's thread, then blocks while a Worker on the web thread opens the database
 * and begins to listen. stop() deletes the Worker on that same thread before it ends the thread.
 * start() itself begins with stop(), so a second start replaces the first and a failed one leaves
 * the service stopped. startFromSettings() wraps start() and turns its outcome into journal
 * messages.
 */
#include "WebService.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ConnectionGuard.h"
#include "DataModule.h"
#include "WebData.h"
#include "WebLimits.h"
#include "WebServer.h"

#include <QFile>
#include <QMetaObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

// Zero stands for every value that is not a positive whole number: " 15 " gives 15, while "-5",
// "abc" and an empty setting give 0.
int overstayMinutes(const AppSettings &settings)
{
    bool ok = false;
    const int minutes = settings.value(u"OverstayMinutes"_s).toString().trimmed().toInt(&ok);
    return ok && minutes > 0 ? minutes : 0;
}

// Writes `config` only once both files have been read and parsed, so a failure leaves it as it
// was. Each failure names the setting to correct; `error` must not be null.
bool readTls(const QString &certificate, const QString &key, QSslConfiguration *config,
             QString *error)
{
    QFile certFile(certificate);
    QFile keyFile(key);
    if (!certFile.open(QIODevice::ReadOnly)) {
        *error = u"Sertifika dosyası okunamadı (HttpCertificate): %1: %2"_s
                     .arg(certificate, certFile.errorString());
        return false;
    }
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = u"Anahtar dosyası okunamadı (HttpKey): %1: %2"_s.arg(key, keyFile.errorString());
        return false;
    }
    // At most 1 MiB (1 << 20 bytes) is read. The order in the file is kept, so the server's own
    // certificate has to come first, followed by the intermediates.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.read(1 << 20),
                                                                   QSsl::Pem);
    const QByteArray keyData = keyFile.read(1 << 20);
    // QSslKey has to be told the algorithm, so RSA is tried first and EC when that gives a null
    // key. No passphrase is passed, so an encrypted key ends up null too and is refused below.
    QSslKey privateKey(keyData, QSsl::Rsa, QSsl::Pem);
    if (privateKey.isNull())
        privateKey = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        *error = u"Sertifika dosyasında PEM biçiminde bir sertifika yok (HttpCertificate): %1"_s.arg(
            certificate);
        return false;
    }
    if (privateKey.isNull()) {
        *error = u"Anahtar dosyasında şifresiz, PEM biçiminde bir RSA ya da EC anahtarı yok "
                 "(HttpKey): %1"_s.arg(key);
        return false;
    }
    *config = QSslConfiguration::defaultConfiguration();
    config->setLocalCertificateChain(chain);
    config->setPrivateKey(privateKey);
    // On the server side this means that browsers are not asked for a certificate of their own.
    config->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

} // namespace

// Lives on the web thread: the connection, the data, the server and the listening socket.
class WebService::Worker
{
public:
    // Runs on the web thread. Each object is built on the one before it: settings, data module,
    // web data, server, listener. A false return can leave some of them built; the destructor
    // clears those.
    bool start(const Options &options, const Address &address, bool tls,
               const QSslConfiguration &config, QString *error)
    {
        m_settings = std::make_unique<AppSettings>(options.settingsFile);
        m_dm = std::make_unique<DataModule>(*m_settings);
        bool opened = m_dm->open(error);
        // open() uses the database the settings name. A second open follows only when the options
        // give a host or a different path, so that the pages read the database the passage work
        // uses.
        if (opened && (!options.host.isEmpty() || options.path != m_settings->databasePath()))
            opened = m_dm->openDatabaseAt(options.host, options.path, error, options.port);
        if (!opened)
            return false;
        m_data = std::make_unique<WebData>(m_dm->database(), *options.clock,
                                           overstayMinutes(*m_settings), options.stats);
        m_server = std::make_unique<WebServer>(*m_data, *options.clock, tls, options.institution);
        QTcpServer *listener = nullptr;
        if (tls) {
            auto *ssl = new GuardedServer<QSslServer>(m_server.get());
            ssl->setSslConfiguration(config);
            ssl->setHandshakeTimeout(WebLimits::kRequestMs);
            listener = ssl;
        } else {
            listener = new GuardedServer<QTcpServer>(m_server.get());
        }
        // QTcpServer takes the backlog into account only when it is set before listen().
        listener->setListenBacklogSize(WebLimits::kListenBacklog);
        if (!listener->listen(address.host, address.port)) {
            const bool inUse = listener->serverError() == QAbstractSocket::AddressInUseError;
            *error = inUse ? u"%1:%2 adresinde başka bir program dinliyor (port kullanımda); web "
                             "görünümü açılamadı. HttpListen ayarında başka bir port verin ya "
                             "da o programı durdurun."_s.arg(address.host.toString())
                                 .arg(address.port)
                           : u"%1:%2 adresinde dinlenemedi: %3"_s.arg(address.host.toString())
                                 .arg(address.port)
                                 .arg(listener->errorString());
            return false;
        }
        // serverPort() is 0 until listen() has succeeded, and bind() expects a server that already
        // listens, so both come last.
        m_port = listener->serverPort();
        m_server->bind(listener);
        return true;
    }

    ~Worker()
    {
        // Goes against the order of building: the server holds a reference to the data, and the
        // data was built on the data module's connection. The settings outlive all three.
        m_server.reset();
        m_data.reset();
        m_dm.reset();
    }

    quint16 port() const { return m_port; }

private:
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<WebData> m_data;
    std::unique_ptr<WebServer> m_server;
    quint16 m_port = 0;
};

WebService::WebService() = default;

// Destroying a QThread that still runs aborts the program, so the thread has to be ended here.
WebService::~WebService()
{
    stop();
}

std::optional<WebService::Address> WebService::parseListen(const QString &text, QString *error)
{
    const QString value = text.trimmed();
    // The last colon splits host from port, since an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and 8080, and the brackets are then dropped. Text without a
    // colon, such as "8080", is refused below.
    const qsizetype colon = value.lastIndexOf(u':');
    QString host = colon < 0 ? QString() : value.left(colon);
    bool isNumber = false;
    const uint port = colon < 0 ? 0 : value.mid(colon + 1).toUInt(&isNumber);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    Address address;
    address.host = host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(host);
    // QHostAddress parses literal addresses and looks up no names, so this one name is mapped by
    // hand. Other host names leave the address null and are refused.
    if (host == u"localhost"_s)
        address.host = QHostAddress(QHostAddress::LocalHost);
    // The range is checked while the port is still a uint; cast to quint16 first, 70000 would turn
    // into 4464.
    if (colon < 0 || !isNumber || port == 0 || port > 65535 || address.host.isNull()) {
        if (error)
            *error = u"HttpListen ayarı \"adres:port\" biçiminde olmalıdır (örneğin "
                     "127.0.0.1:8080): \"%1\"."_s.arg(text);
        return std::nullopt;
    }
    address.port = quint16(port);
    return address;
}

QString WebService::plainTextWarning(const QString &listen, const Address &address)
{
    if (address.host.isLoopback())
        return {};
    return u"Web görünümü %1 adresinde TLS olmadan dinliyor: parolalar ve oturumlar ağda açık "
           "gider. HttpCertificate ve HttpKey ayarlarıyla bir sertifika ve anahtar verin ya da "
           "HttpListen'i 127.0.0.1 yapın."_s.arg(listen.trimmed());
}

bool WebService::start(const Options &options, const QString &listen, const QString &certificate,
                       const QString &key, QString *error, QStringList *warnings)
{
    stop();
    const auto address = parseListen(listen, error);
    if (!address)
        return false;
    // Either setting alone counts as a wish for TLS, so a half-filled pair is refused instead of
    // being served as plain HTTP.
    const bool tls = !certificate.trimmed().isEmpty() || !key.trimmed().isEmpty();
    QSslConfiguration config;
    if (tls && (certificate.trimmed().isEmpty() || key.trimmed().isEmpty())) {
        *error = u"TLS için HttpCertificate ve HttpKey ayarlarının ikisi de verilmelidir."_s;
        return false;
    }
    if (tls && !readTls(certificate, key, &config, error))
        return false;
    if (const QString warning = plainTextWarning(listen, *address);
        !tls && !warning.isEmpty() && warnings)
        warnings->append(warning);

    // Static because the worker keeps using the clock after this function has returned. A clock
    // passed in the options must likewise outlive the service.
    static const Clock systemClock;
    Options opts = options;
    if (!opts.clock)
        opts.clock = &systemClock;
    m_thread.setObjectName(u"web"_s);
    m_thread.start();
    m_context = new QObject;
    // The context object only carries the thread affinity: calls invoked on it run in the web
    // thread's event loop.
    m_context->moveToThread(&m_thread);
    m_worker = new Worker;
    bool started = false;
    QString failure;
    // The worker's members are created inside this call, so the database connection is opened on
    // the thread that uses it. Blocking keeps the captured locals alive; calling start() or stop()
    // from the web thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_context, [&] { started = m_worker->start(opts, *address, tls, config, &failure); },
        Qt::BlockingQueuedConnection);
    if (!started) {
        *error = failure;
        stop();
        return false;
    }
    m_port = m_worker->port();
    const QString host = address->host.protocol() == QAbstractSocket::IPv6Protocol
                             ? u"[%1]"_s.arg(address->host.toString())
                             : address->host.toString();
    m_url = u"%1://%2:%3"_s.arg(tls ? u"https"_s : u"http"_s, host).arg(m_port);
    return true;
}

// Does nothing harmful when the service never started or has stopped already. The worker goes
// first, because deleting it needs the web thread's event loop still running.
void WebService::stop()
{
    if (m_worker) {
        // Its connections and sockets belong to the web thread and end there.
        QMetaObject::invokeMethod(
            m_context, [w = m_worker] { delete w; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
    }
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
    // Deleted only after wait(), when the thread can no longer deliver events to it.
    delete m_context;
    m_context = nullptr;
    m_url.clear();
    m_port = 0;
}

void WebService::startFromSettings(const AppSettings &settings, const Options &options,
                                   const Say &say)
{
    const QString listen = settings.value(u"HttpListen"_s).toString().trimmed();
    if (listen.isEmpty())
        return;
    QString error;
    QStringList warnings;
    if (!start(options, listen, settings.value(u"HttpCertificate"_s).toString(),
               settings.value(u"HttpKey"_s).toString(), &error, &warnings)) {
        say(3, u"Web görünümü açılamadı: %1 Turnikeler yoklanmaya devam ediyor."_s.arg(error));
        return;
    }
    // Reached only after a successful start; when start() fails, its warnings are dropped and the
    // error alone is reported.
    for (const QString &warning : warnings)
        say(4, warning);
    say(6, u"Web görünümü açık: %1"_s.arg(m_url));
}
