/*
 * Turns values handed in by the caller into markup, keeping no state between calls. A page is made
 * in two steps: a body builder returns a fragment, and `page` sets it, unescaped, into the frame
 * with header and menu, so builders escape what they insert. Tables share one pattern, a list of
 * titles and a list of cells in the same order, joined by index through `cell`. The list of
 * persons inside is written twice from the same titles and cells, once as HTML by `inside` and
 * once as JSON by `insideJson`. The script from `liveScript` uses that JSON to replace the table
 * body, so element ids, JSON keys and class names must agree across all three and the style sheet.
 */
#include "WebPages.h"

#include "TerminalHealthModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// An invalid time, such as one converted from an empty database value, becomes "-". Midnight is a
// valid time and comes out as 00:00:00, so callers for whom it means "none" must test for that
// themselves.
QString timeText(QTime time)
{
    return time.isValid() ? time.toString(u"HH:mm:ss"_s) : u"-"_s;
}

// A moment that was never set becomes "-", as for a terminal without a last contact.
QString dateTimeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(u"dd.MM.yyyy HH:mm:ss"_s) : u"-"_s;
}

// The label is repeated in `data-l` because the style sheet hides the heading row on narrow
// screens and prints this attribute before each cell instead. Both values go in through one `arg`
// call, so a "%2" inside the label is not taken for a place to fill.
QString cell(const QString &text, const QString &label)
{
    return u"<td data-l=\"%1\">%2</td>"_s.arg(WebPages::escaped(label), WebPages::escaped(text));
}

// Titles come out in list order, which has to be the order of the cells below them.
QString headRow(const QStringList &titles)
{
    QString row = u"<thead><tr>"_s;
    for (const QString &title : titles)
        row += u"<th scope=\"col\">"_s + WebPages::escaped(title) + u"</th>"_s;
    return row + u"</tr></thead>"_s;
}

// Used for the heading row, the cell labels and the JSON. Its five entries stand in the order of
// `insideCells`; a column must be added to both, since a cell without a title would index past the
// end of this list.
const QStringList insideTitles = {u"Adı Soyadı"_s, u"Departmanı"_s, u"Cihaz Adı"_s,
                                  u"Giriş Saati"_s, u"İçeride (dk)"_s};

// The one place where a visit becomes text, so the first page and the later live updates show the
// same values. The texts are still unescaped here.
QStringList insideCells(const InsideNow::Visit &visit)
{
    return {visit.name, visit.department, visit.terminal, timeText(visit.entryTime),
            QString::number(visit.minutesInside)};
}

} // namespace

namespace WebPages {

// The order matters: were the apostrophe replaced first, the ampersand of its entity would then be
// escaped too and the entity would show as plain text.
QString escaped(const QString &value)
{
    // Qt's own escape leaves the apostrophe, which closes an attribute quoted with it.
    return value.toHtmlEscaped().replace(u'\'', u"&#39;"_s);
}

// `title` and `user` are escaped here, `body` is not and must already be finished markup. Without
// `active` the menu, the user's name and the sign-out form are all left out, whatever `user`
// holds.
QByteArray page(const QString &title, std::optional<Tab> active, const QString &user,
                const QString &body)
{
    // The literals join into one string before `arg` runs, so the %1 in the title element is
    // filled although it stands several lines up.
    QString html = u"<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                   "<title>%1 - Velindo</title><link rel=\"stylesheet\" href=\"/stil.css\">"
                   "<script src=\"/canli.js\" defer></script></head><body>"
                   "<header><span class=\"brand\">Velindo Tuvalet Takip</span>"_s.arg(
                       escaped(title));
    if (active) {
        // Pointers to literals, turned into strings while the menu is written. Each path must be
        // one that `WebServer::route` answers.
        struct Item
        {
            Tab tab;
            const char16_t *path;
            const char16_t *text;
        };
        static const Item items[] = {{Tab::Inside, u"/iceridekiler", u"İçeridekiler"},
                                     {Tab::Passages, u"/gecisler", u"Bugünün Geçişleri"},
                                     {Tab::Daily, u"/gunluk", u"Günlük Giriş-Çıkış Listesi"},
                                     {Tab::Terminals, u"/cihazlar", u"Cihaz Durumu"}};
        html += u"<nav>"_s;
        // The tab equal to `active` gets `aria-current`, which tells screen readers where they are
        // and is also what the style sheet uses to highlight it.
        for (const Item &item : items)
            html += u"<a href=\"%1\"%2>%3</a>"_s.arg(QString::fromUtf16(item.path),
                                                     item.tab == *active
                                                         ? u" aria-current=\"page\""_s
                                                         : QString(),
                                                     QString::fromUtf16(item.text));
        // Signing out is a form and not a link because the server takes this address by POST
        // alone.
        html += u"</nav><form class=\"out\" method=\"post\" action=\"/cikis\"><span>%1</span>"
                "<button type=\"submit\">Çıkış</button></form>"_s.arg(escaped(user));
    }
    // Title and body are filled in one call. With two chained calls, a percent sign and digit in
    // the title could be taken for the place of the body.
    html += u"</header><main><h1>%1</h1>%2</main></body></html>\n"_s.arg(escaped(title), body);
    return html.toUtf8();
}

// Only the login name is put back after a failed attempt; the password box comes up empty again.
QString signIn(const QString &login, const QString &message)
{
    QString body;
    if (!message.isEmpty())
        body += u"<p class=\"error\" role=\"alert\">%1</p>"_s.arg(escaped(message));
    // The field names are the keys `WebServer::signInPost` reads. The length limits and `required`
    // act in the browser alone, so the server cannot count on them.
    body += u"<form class=\"signin\" method=\"post\" action=\"/giris\">"
            "<label for=\"kullanici\">Kullanıcı Adı</label>"
            "<input id=\"kullanici\" name=\"kullanici\" autocomplete=\"username\" required "
            "maxlength=\"60\" value=\"%1\" autofocus>"
            "<label for=\"parola\">Parola</label>"
            "<input id=\"parola\" name=\"parola\" type=\"password\" "
            "autocomplete=\"current-password\" required maxlength=\"72\">"
            "<button type=\"submit\">Giriş</button></form>"_s.arg(escaped(login));
    return body;
}

QString inside(const QList<InsideNow::Visit> &visits, const QDateTime &now, int overstayMinutes)
{
    // The ids `sayi` and `saat` are the places where the script writes the new count and time. The
    // count is filled first and holds digits only, so it cannot disturb the second place.
    QString body = u"<p class=\"meta\"><span id=\"sayi\">%1</span> kişi içeride · "
                   "<span id=\"saat\">%2</span></p>"_s.arg(visits.size())
                       .arg(now.toString(u"dd.MM.yyyy HH:mm:ss"_s));
    // The script looks for this table id and does nothing on pages without it. The body element is
    // written even with no rows, because the script replaces the first one it finds.
    body += u"<table id=\"iceridekiler\">"_s + headRow(insideTitles) + u"<tbody>"_s;
    for (const InsideNow::Visit &visit : visits) {
        // The mark is taken from the visit as given; `overstayMinutes` only decides about the
        // legend below.
        body += visit.overstay ? u"<tr class=\"late\">"_s : u"<tr>"_s;
        const QStringList cells = insideCells(visit);
        for (qsizetype i = 0; i < cells.size(); ++i)
            body += cell(cells.at(i), insideTitles.at(i));
        body += u"</tr>"_s;
    }
    body += u"</tbody></table>"_s;
    // Written even when persons are inside, just hidden, so that the script can show it once the
    // last one leaves and hide it again later.
    body += u"<p class=\"empty\" id=\"bos\"%1>Şu an içeride kimse yok.</p>"_s.arg(
        visits.isEmpty() ? QString() : u" hidden"_s);
    // With 0 or less there is no limit to explain, so the legend is left out.
    if (overstayMinutes > 0)
        body += u"<p class=\"meta\"><span class=\"swatch\"></span> %1 dakikadan uzun süredir "
                "içeride olanlar.</p>"_s.arg(overstayMinutes);
    return body;
}

// The texts are not escaped for HTML: the JSON writer quotes them and the script sets them as
// text, so escaping here would show entities on the screen.
QByteArray insideJson(const QList<InsideNow::Visit> &visits, const QDateTime &now)
{
    QJsonArray rows;
    for (const InsideNow::Visit &visit : visits) {
        QJsonArray cells;
        for (const QString &text : insideCells(visit))
            cells.append(text);
        // One row is an object with its cell texts under `c` and the overstay mark under `late`; a
        // visit of 25 minutes has "25" as its fifth text.
        rows.append(QJsonObject{{u"c"_s, cells}, {u"late"_s, visit.overstay}});
    }
    // The titles travel with every answer because the script labels the new cells from them. The
    // time has the format `inside` uses, so the clock on the page does not change its look at the
    // first update.
    return QJsonDocument(QJsonObject{{u"saat"_s, now.toString(u"dd.MM.yyyy HH:mm:ss"_s)},
                                     {u"basliklar"_s, QJsonArray::fromStringList(insideTitles)},
                                     {u"satirlar"_s, rows}})
        .toJson(QJsonDocument::Compact);
}

QString passages(const QList<WebData::Passage> &rows, bool more, QDate today)
{
    static const QStringList titles = {u"Saat"_s,       u"İşlem Tipi"_s, u"Adı Soyadı"_s,
                                       u"Departmanı"_s, u"Cihaz Adı"_s,  u"Açıklama"_s};
    // The count is of the rows shown. If `more` is set, the note names the limit: with 1000 rows
    // it says that the newest 1000 are shown.
    QString body = u"<p class=\"meta\">%1 · %2 geçiş%3</p>"_s
                       .arg(today.toString(u"dd.MM.yyyy"_s), QString::number(rows.size()),
                            more ? u" (en yeni %1 geçiş gösteriliyor)"_s.arg(WebData::kPassageRows)
                                 : QString());
    body += u"<table>"_s + headRow(titles) + u"<tbody>"_s;
    for (const WebData::Passage &p : rows) {
        // A passage counts as refused unless its verdict contains this exact phrase, so an empty
        // or unfamiliar verdict is marked as well.
        const bool refused = !p.verdict.contains(u"İzni Verildi"_s);
        body += refused ? u"<tr class=\"refused\">"_s : u"<tr>"_s;
        const QStringList cells = {timeText(p.time), p.kind,     p.name,
                                   p.department,     p.terminal, p.verdict};
        for (qsizetype i = 0; i < cells.size(); ++i)
            body += cell(cells.at(i), titles.at(i));
        body += u"</tr>"_s;
    }
    body += u"</tbody></table>"_s;
    if (rows.isEmpty())
        body += u"<p class=\"empty\">Bugün henüz geçiş yok.</p>"_s;
    return body;
}

QString daily(QDate date, const QString &typedDate, const QList<QVariantHash> &rows,
              const QString &message)
{
    // A date box takes its value as yyyy-MM-dd, so "04.01.2027" typed by hand returns as
    // "2027-01-04". Text that is no date goes back as typed, which is why it is escaped below.
    const QString iso = date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : typedDate;
    QString body = u"<form class=\"date\" method=\"get\" action=\"/gunluk\">"
                   "<label for=\"tarih\">Tarih</label>"
                   "<input id=\"tarih\" name=\"tarih\" type=\"date\" value=\"%1\" required>"
                   "<button type=\"submit\">Listele</button></form>"_s.arg(escaped(iso));
    // A message ends the page after the form: no downloads, no table, and `rows` is not looked at.
    if (!message.isEmpty()) {
        body += u"<p class=\"error\" role=\"alert\">%1</p>"_s.arg(escaped(message));
        return body;
    }
    body += u"<p class=\"downloads\">İndir: "_s;
    // `iso` enters the links unescaped. That relies on the caller giving a message whenever the
    // date is invalid, so that typed text does not get this far.
    for (const auto &[suffix, name] :
         {std::pair{u"pdf"_s, u"PDF"_s}, {u"xlsx"_s, u"XLSX"_s}, {u"csv"_s, u"CSV"_s}})
        body += u"<a href=\"/gunluk.%1?tarih=%2\" download>%3</a> "_s.arg(suffix, iso, name);
    body += u"</p>"_s;
    static const QStringList titles = {u"Personel No"_s, u"Adı Soyadı"_s,  u"Departmanı"_s,
                                       u"Giriş Saati"_s, u"Çıkış Saati"_s, u"Kaldığı Saat"_s,
                                       u"Açıklama"_s};
    body += u"<table>"_s + headRow(titles) + u"<tbody>"_s;
    for (const QVariantHash &row : rows) {
        // The list stores midnight as the exit of a visit still going on.
        const QString said = row.value(u"ACIKLAMA"_s).toString().trimmed();
        // Compared whole after trimming. For such a row the exit shows "-" instead of 00:00:00;
        // with any other text the stored time is shown, even midnight.
        const bool inside = said == u"Giriş Yaptı İçerde"_s;
        const QStringList cells = {row.value(u"PERSONELNO"_s).toString(),
                                   row.value(u"ADSOYAD"_s).toString().trimmed(),
                                   row.value(u"DEPARTMANI"_s).toString().trimmed(),
                                   timeText(row.value(u"GIRIS"_s).toTime()),
                                   inside ? u"-"_s : timeText(row.value(u"CIKIS"_s).toTime()),
                                   timeText(row.value(u"KALAN"_s).toTime()),
                                   said};
        body += u"<tr>"_s;
        for (qsizetype i = 0; i < cells.size(); ++i)
            body += cell(cells.at(i), titles.at(i));
        body += u"</tr>"_s;
    }
    body += u"</tbody></table>"_s;
    if (rows.isEmpty())
        body += u"<p class=\"empty\">Bu tarihte giriş yok.</p>"_s;
    return body;
}

QString terminals(const QList<TerminalHealth::Row> &rows,
                  const std::optional<WebData::Holder> &holder)
{
    QString body;
    // No holder is shown as an error, since the rows below then describe terminals that no process
    // is polling.
    if (holder)
        body += u"<p class=\"meta\">Turnikeleri yoklayan: %1 (süreç %2) · son tur %3 · %4/%5 "
                "terminal bağlı</p>"_s.arg(escaped(holder->machine),
                                           QString::number(holder->process),
                                           dateTimeText(holder->lastTick),
                                           QString::number(holder->linked),
                                           QString::number(holder->terminals));
    else
        body += u"<p class=\"error\">Turnikeleri şu an hiçbir süreç yoklamıyor.</p>"_s;
    static const QStringList titles = {u"Cihaz Adı"_s,    u"Bağlantı"_s,  u"Son Temas"_s,
                                       u"Bugün Okunan"_s, u"Son Kayıt"_s, u"Saat Farkı"_s};
    body += u"<table>"_s + headRow(titles) + u"<tbody>"_s;
    for (const TerminalHealth::Row &row : rows) {
        const bool drifts = TerminalHealth::drifts(row.figures);
        // A lost link outranks clock drift: a terminal that is both unlinked and drifting gets the
        // `refused` class, and `late` is left for linked ones.
        body += row.linked ? (drifts ? u"<tr class=\"late\">"_s : u"<tr>"_s)
                           : u"<tr class=\"refused\">"_s;
        // The name is filled last, so a percent sign in it stays as it is. The Turkish locale
        // groups thousands with a dot, making 1234 records "1.234".
        const QStringList cells
            = {u"%1. %2"_s.arg(row.terminal.sira).arg(row.terminal.cihazAdi.trimmed()),
               row.linked ? u"Bağlandı"_s : u"Bağlı değil"_s,
               dateTimeText(row.figures.lastContact),
               QLocale(QLocale::Turkish).toString(row.figures.recordsToday),
               dateTimeText(row.figures.lastRecord),
               TerminalHealthModel::driftText(row.figures)};
        for (qsizetype i = 0; i < cells.size(); ++i)
            body += cell(cells.at(i), titles.at(i));
        body += u"</tr>"_s;
    }
    body += u"</tbody></table>"_s;
    if (rows.isEmpty())
        body += u"<p class=\"empty\">Kayıtlı terminal yok.</p>"_s;
    return body;
}

// Returns a fragment for `page`, not a page. The database's own text is added on a second line
// only if there is one.
QString problem(const QString &text, const QString &databaseText)
{
    QString body = u"<p class=\"error\" role=\"alert\">%1</p>"_s.arg(escaped(text));
    if (!databaseText.isEmpty())
        body += u"<p class=\"detail\">Veritabanının mesajı: %1</p>"_s.arg(escaped(databaseText));
    return body;
}

// The class names are those the builders above write. Below 40rem the table is laid out as blocks,
// with labels taken from `data-l`. The raw string ends at the first closing parenthesis directly
// followed by a double quote, so the rules must not contain that pair.
QByteArray styleSheet()
{
    return R"(*{box-sizing:border-box}
body{margin:0;font:15px/1.4 "DejaVu Sans",system-ui,sans-serif;color:#1b2430;background:#f3f5f8}
header{display:flex;flex-wrap:wrap;align-items:center;gap:.5rem 1rem;padding:.6rem 1rem;background:#123a5c;color:#fff}
.brand{font-weight:bold;margin-right:auto}
nav{display:flex;flex-wrap:wrap;gap:.3rem}
nav a{color:#fff;text-decoration:none;padding:.35rem .6rem;border-radius:4px}
nav a[aria-current=page]{background:#fff;color:#123a5c}
.out{display:flex;align-items:center;gap:.5rem;margin:0}
main{padding:1rem;max-width:70rem;margin:0 auto}
h1{font-size:1.35rem;margin:.2rem 0 .8rem}
table{width:100%;border-collapse:collapse;background:#fff;box-shadow:0 1px 2px #0002}
th,td{padding:.45rem .6rem;border-bottom:1px solid #dde3ea;text-align:left;vertical-align:top}
th{background:#e7edf3;font-size:.9rem}
tr.late td{background:#fff4d6}
tr.refused td{color:#9b1c1c}
button{font:inherit;padding:.45rem .9rem;border:1px solid #123a5c;border-radius:4px;background:#1d5a8c;color:#fff;cursor:pointer}
header button{background:#fff;color:#123a5c}
.signin{display:grid;gap:.4rem;max-width:22rem;background:#fff;padding:1rem;border-radius:6px;box-shadow:0 1px 2px #0002}
.signin button{margin-top:.6rem}
input{font:inherit;padding:.45rem;border:1px solid #9aa8b6;border-radius:4px}
.date{display:flex;flex-wrap:wrap;align-items:center;gap:.5rem;margin-bottom:.8rem}
.downloads a{margin-right:.6rem}
.meta{color:#4a5866}
.error{color:#9b1c1c;background:#fde8e8;padding:.5rem .7rem;border-radius:4px}
.detail{color:#4a5866;font-size:.9rem}
.empty{color:#4a5866;font-style:italic}
.swatch{display:inline-block;width:.9em;height:.9em;background:#fff4d6;border:1px solid #e0c36a;vertical-align:middle}
@media (max-width:40rem){
 header{padding:.5rem}
 .out span{display:none}
 thead{display:none}
 table,tbody,tr,td{display:block;width:100%}
 tr{border-bottom:2px solid #c9d3dd;padding:.3rem 0}
 td{border:0;padding:.15rem .6rem}
 td::before{content:attr(data-l) ": ";font-weight:bold;color:#4a5866}
}
)";
}

// The next request is set up only after the last has ended, well or badly, so slow answers do not
// pile up; the real interval is one second plus the answer's time. A 401 sends the browser to the
// sign-in page. Any other failure leaves the old rows and the old time standing until a later
// answer succeeds. The new table body is built completely before it replaces the old one.
QByteArray liveScript()
{
    // Only the page of the persons inside is live: it asks for the list every second and
    // writes the rows as text, never as markup.
    return R"js('use strict';
(function () {
  var table = document.getElementById('iceridekiler');
  if (!table) return;
  function show(data) {
    var body = document.createElement('tbody');
    data.satirlar.forEach(function (row) {
      var tr = document.createElement('tr');
      if (row.late) tr.className = 'late';
      row.c.forEach(function (text, i) {
        var td = document.createElement('td');
        td.setAttribute('data-l', data.basliklar[i]);
        td.textContent = text;
        tr.appendChild(td);
      });
      body.appendChild(tr);
    });
    table.replaceChild(body, table.tBodies[0]);
    document.getElementById('sayi').textContent = data.satirlar.length;
    document.getElementById('saat').textContent = data.saat;
    var empty = document.getElementById('bos');
    if (empty) empty.hidden = data.satirlar.length > 0;
  }
  function poll() {
    fetch('/iceridekiler.json', {credentials: 'same-origin', cache: 'no-store'})
      .then(function (r) {
        if (r.status === 401) { window.location = '/giris'; return null; }
        return r.ok ? r.json() : null;
      })
      .then(function (data) { if (data) show(data); })
      .catch(function () {})
      .then(function () { setTimeout(poll, 1000); });
  }
  setTimeout(poll, 1000);
})();
)js";
}

} // namespace WebPages
