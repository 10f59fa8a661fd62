/*
 * Answers each request of the web view by computing a `Reply` first and writing it to the socket
 * afterwards in one place. `handleRequest` asks the connection's guard, calls `route`, and adds
 * the headers common to all replies. `route` checks method, address and session in that order
 * before any page data is read, then hands over to the page builders or to `daily` and `download`.
 * Sessions and the sign-in throttle are the state kept between requests: `signInPost` starts a
 * session and sets its cookie, `session` finds it again, and `signOut` ends it.
 */
#include "WebServer.h"

#include "Clock.h"
#include "ConnectionGuard.h"
#include "FormData.h"
#include "InstitutionHeading.h"
#include "PassageReport.h"
#include "ReportExport.h"
#include "WebData.h"
#include "WebLimits.h"
#include "WebPages.h"
#include "WebSignIn.h"

#include <QBuffer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

using Method = QHttpServerRequest::Method;

// Written on every reply by `handleRequest`. The content policy also blocks inline scripts and
// styles, so pages must keep using the served style sheet and script; a `style` attribute in the
// markup would have no effect.
const QByteArray kSecurityHeaders[][2] = {
    {"Content-Security-Policy", "default-src 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    // Not "no-referrer": a browser then names the origin of a form "null", and the sign-in
    // would refuse its own page.
    {"Referrer-Policy", "same-origin"},
};

// "2027-01-04" from the date box, or "04.01.2027" typed by hand.
QDate dateOf(const QString &text)
{
    // The two forms cannot be confused, as their separators differ. If neither fits, the date is
    // invalid and the callers answer 400.
    QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        date = QDate::fromString(text, u"dd.MM.yyyy"_s);
    return date;
}

} // namespace

// `secure` decides two things: the scheme `sameOrigin` expects and whether the cookie is marked
// `Secure`. Sessions and throttle run on the same clock as the pages.
WebServer::WebServer(WebData &data, const Clock &clock, bool secure, QString institution,
                     QObject *parent)
    : QAbstractHttpServer(parent)
    , m_data(data)
    , m_clock(clock)
    , m_secure(secure)
    , m_institution(std::move(institution))
    , m_sessions(clock)
    , m_throttle(clock)
{
}

bool WebServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    ConnectionGuard *guard = ConnectionGuard::of(socket);
    // For a connection the guard has refused, nothing is routed or written here; returning true
    // tells Qt that the request is dealt with.
    if (guard && guard->refused())
        return true;
    const Reply reply = route(request);
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto &header : kSecurityHeaders)
        responder.writeHeader(header[0], header[1]);
    responder.writeHeader("Content-Type", reply.type);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    // A reply may bring its own cache rule, as the style sheet does. All others get `no-store`, so
    // that lists of persons are not kept by the browser.
    bool cacheSet = false;
    for (const auto &[name, value] : reply.headers) {
        responder.writeHeader(name, value);
        cacheSet = cacheSet || name == "Cache-Control";
    }
    if (!cacheSet)
        responder.writeHeader("Cache-Control", "no-store");
    // A search and not a comparison, because the header may list several options, as in
    // "keep-alive, Close".
    const bool last = request.value("connection").toLower().contains("close");
    if (last)
        responder.writeHeader("Connection", "close");
    responder.writeBody(reply.body);
    // Told only after the body is written, along with whether this was the connection's last
    // request.
    if (guard)
        guard->requestAnswered(last);
    return true;
}

// Qt calls this when `handleRequest` returns false. Unknown addresses are already answered by
// `route`, so there is no separate reply for them.
void WebServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

// The order of the checks is part of the behaviour: files needed by the sign-in page come before
// the session check, and unknown addresses get 404 whether or not someone is signed in.
WebServer::Reply WebServer::route(const QHttpServerRequest &request)
{
    const QString path = request.url().path();
    const Method method = request.method();
    const bool isPost = method == Method::Post;
    // Everything but GET and POST stops here, HEAD included. A 405 has to name the methods that
    // are allowed.
    if (method != Method::Get && !isPost) {
        Reply reply = html(405, WebPages::page(u"İzin verilmeyen istek"_s, std::nullopt, {},
                                               WebPages::problem(u"Bu istek türü kullanılamaz."_s)));
        reply.headers.emplaceBack("Allow", "GET, POST");
        return reply;
    }
    if (isPost && path == u"/giris"_s)
        return signInPost(request);
    if (isPost && path == u"/cikis"_s)
        return signOut(request);
    if (isPost)
        return problemPage(405, u"Bu adrese form gönderilemez."_s, {}, {});

    // Served without a session, since the sign-in page uses it too. Browsers may keep it for 600
    // seconds, so a change can take ten minutes to show.
    if (path == u"/stil.css"_s)
        return {200,
                "text/css; charset=utf-8",
                WebPages::styleSheet(),
                {{"Cache-Control", "max-age=600"}}};
    if (path == u"/canli.js"_s)
        return {200,
                "text/javascript; charset=utf-8",
                WebPages::liveScript(),
                {{"Cache-Control", "max-age=600"}}};
    const auto signedIn = session(request);
    if (path == u"/giris"_s)
        return signedIn ? redirect("/iceridekiler")
                        : html(200, WebPages::page(u"Giriş"_s, std::nullopt, {},
                                                   WebPages::signIn({}, {})));
    // Every address that needs a session. One that is missing here gets 404 even if a branch below
    // handles it.
    static const QStringList pages
        = {u"/"_s,        u"/iceridekiler"_s, u"/iceridekiler.json"_s, u"/gecisler"_s,
           u"/gunluk"_s,  u"/gunluk.pdf"_s,   u"/gunluk.xlsx"_s,       u"/gunluk.csv"_s,
           u"/cihazlar"_s};
    if (!pages.contains(path))
        return problemPage(404, u"Böyle bir sayfa yok."_s, {},
                           signedIn ? signedIn->displayName : QString());
    if (!signedIn) {
        // The live script tests for 401. A redirect would be followed by its `fetch`, which would
        // then receive the sign-in page instead of JSON.
        if (path == u"/iceridekiler.json"_s)
            return {401, "application/json", "{}", {}};
        return redirect("/giris");
    }
    // The login name stands in for an empty display name.
    const QString user = signedIn->displayName.isEmpty() ? signedIn->login : signedIn->displayName;
    if (path == u"/"_s)
        return redirect("/iceridekiler");
    QString error;
    if (path == u"/iceridekiler"_s || path == u"/iceridekiler.json"_s) {
        const auto visits = m_data.inside(&error);
        if (!visits)
            return problemPage(503, u"İçeridekiler okunamadı."_s, error, user);
        // Page and live update take the same path up to here, so both show the same reading of the
        // visits.
        if (path.endsWith(u".json"_s))
            return {200, "application/json", WebPages::insideJson(*visits, m_clock.now()), {}};
        return html(200, WebPages::page(u"İçeridekiler"_s, WebPages::Tab::Inside, user,
                                        WebPages::inside(*visits, m_clock.now(),
                                                         m_data.overstayMinutes())));
    }
    if (path == u"/gecisler"_s) {
        bool more = false;
        const auto rows = m_data.todaysPassages(&more, &error);
        if (!rows)
            return problemPage(503, u"Bugünün geçişleri okunamadı."_s, error, user);
        return html(200, WebPages::page(u"Bugünün Geçişleri"_s, WebPages::Tab::Passages, user,
                                        WebPages::passages(*rows, more, m_clock.today())));
    }
    if (path == u"/cihazlar"_s) {
        const auto rows = m_data.terminals(&error);
        if (!rows)
            return problemPage(503, u"Terminal listesi okunamadı."_s, error, user);
        return html(200, WebPages::page(u"Cihaz Durumu"_s, WebPages::Tab::Terminals, user,
                                        WebPages::terminals(*rows, m_data.holder())));
    }
    if (path == u"/gunluk"_s)
        return daily(request, user);
    // Only the three download addresses are left by now, so the text after the last dot is pdf,
    // xlsx or csv.
    return download(request, path.section(u'.', -1).toLatin1());
}

// The checks go from cheap to costly, and the password is looked at last. Each refusal returns the
// form with its own status and message.
WebServer::Reply WebServer::signInPost(const QHttpServerRequest &request)
{
    const auto refusedPage = [](int status, const QString &login, const QString &message) {
        return html(status,
                    WebPages::page(u"Giriş"_s, std::nullopt, {}, WebPages::signIn(login, message)));
    };
    if (!sameOrigin(request))
        return refusedPage(403, {},
                           u"Giriş formu yalnız bu sitenin kendi sayfasından "
                           "gönderilebilir."_s);
    // Only the beginning is compared, because a browser may add a charset after the type.
    if (!request.value("content-type").toLower().startsWith("application/x-www-form-urlencoded"))
        return refusedPage(415, {}, u"Giriş formu tanınmayan bir biçimde gönderildi."_s);
    QString error;
    const auto fields = FormData::parse(request.body(), &error);
    if (!fields)
        return refusedPage(400, {}, error);
    const QString login = fields->value(u"kullanici"_s);
    const QString password = fields->value(u"parola"_s);
    const QHostAddress address = request.remoteAddress();
    // Asked before the password check, so during the wait even a correct password is turned away
    // and no user is read from the database. The seconds go into both the message and the
    // `Retry-After` header.
    if (const qint64 wait = m_throttle.waitSecs(address); wait > 0) {
        Reply reply = refusedPage(429, login,
                                  u"Bu adresten çok sayıda hatalı giriş denendi. Lütfen %1 "
                                  "saniye sonra yeniden deneyin."_s.arg(wait));
        reply.headers.emplaceBack("Retry-After", QByteArray::number(wait));
        return reply;
    }
    WebSignIn::User user;
    switch (WebSignIn::check(m_data.database(), login, password, &user, &error)) {
    case WebSignIn::Result::Accepted: {
        m_throttle.succeeded(address);
        Reply reply = redirect("/iceridekiler");
        // The cookie lasts as long as the session's lifetime constant.
        reply.headers.emplaceBack("Set-Cookie",
                                  cookie(m_sessions.start(user.login, user.displayName),
                                         WebSessions::kLifetimeSecs));
        return reply;
    }
    case WebSignIn::Result::Refused:
        // Counted against the address. The message does not say whether name or password was
        // wrong, so it does not reveal which names exist.
        m_throttle.failed(address);
        return refusedPage(401, login, u"Kullanıcı adı ya da parola yanlış."_s);
    // A failed read says nothing about the password, so it is not counted as a wrong attempt. It
    // leaves the switch for the 503 below, which keeps the form on the page.
    case WebSignIn::Result::Failed:
        break;
    }
    return html(503, WebPages::page(u"Giriş"_s, std::nullopt, {},
                                    WebPages::problem(u"Kullanıcılar okunamadı."_s, error)
                                        + WebPages::signIn(login, {})));
}

WebServer::Reply WebServer::signOut(const QHttpServerRequest &request)
{
    if (!sameOrigin(request))
        return problemPage(403, u"Çıkış yalnız bu sitenin kendi sayfasından yapılabilir."_s, {}, {});
    // The cookie is cleared even if the request carried no usable session id.
    m_sessions.end(sessionId(request));
    Reply reply = redirect("/giris");
    reply.headers.emplaceBack("Set-Cookie", cookie({}, 0));
    return reply;
}

WebServer::Reply WebServer::daily(const QHttpServerRequest &request, const QString &user)
{
    const QString typed = request.query().queryItemValue(u"tarih"_s, QUrl::FullyDecoded);
    const QDate date = typed.isEmpty() ? m_clock.today() : dateOf(typed);
    // Used for all three outcomes, so the date form stays on the page after an error and the user
    // can try another date.
    const auto show = [&](int status, const QList<QVariantHash> &rows, const QString &message) {
        return html(status, WebPages::page(u"Günlük Giriş-Çıkış Listesi"_s, WebPages::Tab::Daily,
                                           user, WebPages::daily(date, typed, rows, message)));
    };
    if (!date.isValid())
        return show(400, {}, u"Tarih gg.aa.yyyy biçiminde olmalıdır: \"%1\"."_s.arg(typed));
    QString error;
    const auto rows = m_data.dailyList(date, &error);
    // The error text becomes the page's message, which makes `WebPages::daily` leave out the
    // table.
    if (!rows)
        return show(503, {}, error);
    return show(200, *rows, {});
}

WebServer::Reply WebServer::download(const QHttpServerRequest &request, const QByteArray &suffix)
{
    const QString typed = request.query().queryItemValue(u"tarih"_s, QUrl::FullyDecoded);
    const QDate date = typed.isEmpty() ? m_clock.today() : dateOf(typed);
    // `formatOf` works on a file name, so the suffix is given a one-letter stem: "pdf" becomes
    // "x.pdf".
    const auto format = ReportExport::formatOf(u"x."_s + QString::fromLatin1(suffix));
    if (!date.isValid() || !format)
        return problemPage(400, u"Tarih gg.aa.yyyy biçiminde olmalıdır: \"%1\"."_s.arg(typed), {},
                           {});
    QString error;
    const auto heading = institutionHeading(m_data.database(), m_institution, m_clock.today(),
                                            &error);
    // Without a heading the list is not read at all; both failures end in the same 503, with
    // `error` set by the step that failed.
    const auto rows = heading ? m_data.dailyList(date, &error) : std::nullopt;
    if (!rows)
        return problemPage(503, u"Rapor hazırlanamadı."_s, error, {});
    if (rows->isEmpty())
        return problemPage(404, u"Raporda gösterilecek kayıt yok; dosya yazılmadı."_s, {}, {});
    // The report is built whole in memory before any reply is written, so a failure halfway can
    // still be answered with an error page.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!ReportExport::write(*format,
                             PassageReport::layout(PassageReport::DailyKind).prepare(*heading, *rows),
                             buffer, &error))
        return problemPage(500, u"Rapor yazılamadı."_s, error, {});
    static const QHash<QByteArray, QByteArray> types
        = {{"pdf", "application/pdf"},
           {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
           {"csv", "text/csv; charset=utf-8"}};
    // The file name is built from the parsed date and the known suffix, not from the typed text:
    // "04.01.2027" gives gunluk-2027-01-04.xlsx.
    return {200,
            types.value(suffix),
            buffer.data(),
            {{"Content-Disposition", "attachment; filename=\"gunluk-"
                                         + date.toString(u"yyyy-MM-dd"_s).toLatin1() + '.' + suffix
                                         + '"'}}};
}

// Accepts exactly 32 lowercase hex digits and returns an empty id for anything else, so no other
// text from the cookie reaches the sessions.
QByteArray WebServer::sessionId(const QHttpServerRequest &request) const
{
    const QByteArray id = FormData::cookie(request.value("cookie"), kCookie);
    if (id.size() != 32)
        return {};
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    return id;
}

std::optional<WebSessions::Session> WebServer::session(const QHttpServerRequest &request)
{
    const QByteArray id = sessionId(request);
    // An empty id means signed out and is not looked up.
    return id.isEmpty() ? std::nullopt : m_sessions.find(id);
}

bool WebServer::sameOrigin(const QHttpServerRequest &request) const
{
    // Browsers name the page a form came from; a form from another site is refused. A client
    // that sends no Origin (a script, an old browser) still needs the password.
    const QByteArray origin = request.value("origin");
    if (origin.isEmpty())
        return true;
    const QByteArray host = request.value("host");
    return origin == (m_secure ? "https://" : "http://") + host;
}

// An age of 0 makes the browser drop the cookie. Clearing must use the same name and path as
// setting, which is why both go through here.
QByteArray WebServer::cookie(const QByteArray &value, qint64 maxAge) const
{
    return QByteArray(kCookie) + '=' + value + "; Path=/; Max-Age=" + QByteArray::number(maxAge)
           + "; HttpOnly; SameSite=Strict" + (m_secure ? "; Secure" : "");
}

WebServer::Reply WebServer::redirect(const QByteArray &to)
{
    // After a 303 the browser fetches the target with GET, so reloading the page does not send the
    // sign-in form again.
    return {303, "text/html; charset=utf-8", {}, {{"Location", to}}};
}

WebServer::Reply WebServer::html(int status, const QByteArray &page)
{
    return {status, "text/html; charset=utf-8", page, {}};
}

// Uses no active tab, so the page comes without the menu.
WebServer::Reply WebServer::problemPage(int status, const QString &text,
                                        const QString &databaseText, const QString &user)
{
    return html(status, WebPages::page(u"Hata"_s, std::nullopt, user,
                                       WebPages::problem(text, databaseText)));
}
