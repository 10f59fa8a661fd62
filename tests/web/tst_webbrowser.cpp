// The web view in a real browser (Debian's chromium, headless): each page at a desk's and a
// phone's size, looked at through its screenshot (kept in the build folder, web-screenshots/),
// with its style sheet and script allowed by the page's own security policy, nothing wider
// than the screen, and the persons inside following a passage without a reload.

#include "HeadlessBrowser.h"
#include "WebFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The service's clock stands at this moment for the whole run, since no test here advances it.
// addPassage takes the date of its rows from it, so a passage needs a time before 11:20 to lie in
// the past.
const QDateTime kStart(QDate(2027, 1, 4), QTime(11, 20));
}

// Drives one browser against one web service that runs in this process over a test database.
// initTestCase fills the database, starts the service and the browser and signs in once; the tests
// then share that session and start from whatever page was left open. A test that signs out
// therefore has to sign in again before it ends. Passages are written straight to the database, so
// the service has to find them there by itself, and what a page shows is checked by script
// evaluated inside it.
class tst_WebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void liveWithoutReload();

private:
    bool addPassage(int sirakod, int person, const QString &name, bool entry, QTime time,
                    const QString &verdict = {});
    bool signIn();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MovingClock> m_clock;
    std::unique_ptr<WebService> m_web;
    std::unique_ptr<HeadlessBrowser> m_browser;
    QString m_base;
};

// Writes one passage as an ISLEM row, preceded by a KART row if the person has none yet. Returns
// false as soon as a statement fails. An empty verdict stands for the usual permission text of the
// direction; a given one, such as a refusal, replaces it. The sirakod must be new for each call,
// which is left to the caller.
bool tst_WebBrowser::addPassage(int sirakod, int person, const QString &name, bool entry,
                                QTime time, const QString &verdict)
{
    const QString said = !verdict.isEmpty() ? verdict
                         : entry            ? u"Giriş İzni Verildi Teşekkürler"_s
                                            : u"Çıkış İzni Verildi Teşekkürler"_s;
    // A null that still has the type QTime, so it is bound as SQL NULL. An entry fills GELISSAAT
    // and leaves CIKISSAAT null, an exit the other way round.
    const QVariant none(QMetaType(QMetaType::QTime));
    // The last blank parts first names from surname: "Yeni Gelen" is stored as ADI "Yeni" and
    // SOYADI "Gelen". A name without a blank would be stored whole in both columns.
    const qsizetype blank = name.lastIndexOf(u' ');
    if (m_db->scalar(u"SELECT COUNT(*) FROM KART WHERE KARTNO = ?"_s, {person}).toInt() == 0
        && !m_db->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, DEPARTMANI, SIRKETI) "
                       "VALUES (?, ?, ?, ?, 'Üretim', 'Velindo')"_s,
                       {person, person, name.left(blank), name.mid(blank + 1)}))
        return false;
    return m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA, "
                      "ILGILIKISIKOD, ILGILIKISIAD, PARMAKIZINO, DEPARTMAN, TUR1, GELISSAAT, "
                      "CIKISSAAT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Üretim', ?, ?, ?)"_s,
                      {sirakod, kStart.date(), kStart.date(), entry ? u"Giriş"_s : u"Çıkış"_s, said,
                       person, name, person, entry ? u"Giriş Turnikesi"_s : u"Çıkış Turnikesi"_s,
                       entry ? QVariant(time) : none, entry ? none : QVariant(time)});
}

void tst_WebBrowser::initTestCase()
{
    // A skip in initTestCase skips every test of the class. It comes before anything is created,
    // so cleanupTestCase then resets empty pointers, which does nothing.
    if (HeadlessBrowser::program().isEmpty())
        QSKIP("chromium is not installed (scripts/setup installs it)");
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(addSampleUsers(*m_db));
    QVERIFY(m_db->exec(u"UPDATE PERSONEL SET AD = 'Ayşe', SOYAD = 'Yılmaz' WHERE SIRA = 1"_s));
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Velindo')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PASSWORD, "
                       "ACIKLAMA) VALUES (1, 'Giriş Turnikesi', '127.0.0.1', '4370', "
                       "'ZKSOFTWARE', 'Bağlandı')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PASSWORD) "
                       "VALUES (2, 'Çıkış Turnikesi', '127.0.0.2', '4370', 'ZKSOFTWARE')"_s));
    m_db->settings().setValue(u"OverstayMinutes"_s, u"30"_s);
    // The service is given the path of the settings file, not this object, so the value has to be
    // on disk before start().
    m_db->settings().sync();
    const QStringList names = {u"Zeynep Çelik"_s, u"İsmail Şahin"_s,  u"Gökhan Doğan"_s,
                               u"Elif Kılıç"_s,   u"Mehmet Öztürk"_s, u"Şükrü Ağaoğlu"_s};
    int sirakod = 0;
    // Persons 1 to 6 enter seven minutes apart from 08:05. Those with an odd p leave six minutes
    // later, except p = 3, who is refused: İsmail is in at 08:12 and out at 08:18, while Gökhan
    // enters at 08:19 and stays. This uses the sirakod values 1 to 8.
    for (int p = 0; p < names.size(); ++p) {
        const QTime in(8, 5 + 7 * p);
        const bool refused = p == 3;
        QVERIFY(addPassage(++sirakod, p + 1, names.at(p), true, in,
                           refused ? u"Hesap Tanımsız"_s : QString()));
        if (p % 2 == 1 && !refused)
            QVERIFY(addPassage(++sirakod, p + 1, names.at(p), false, in.addSecs(6 * 60)));
    }
    // Zeynep goes out and comes back at 11:05, 15 minutes before the clock's time and so within
    // the 30 minutes set above. Gökhan and Mehmet, inside since 08:19 and 08:33, are beyond it.
    QVERIFY(addPassage(++sirakod, 1, names.at(0), false, QTime(8, 30)));
    QVERIFY(addPassage(++sirakod, 1, names.at(0), true, QTime(11, 5)));
    m_clock = std::make_unique<MovingClock>(kStart);
    m_web = std::make_unique<WebService>();
    // The port is only known to have been free a moment ago, so it is fetched right before the
    // service binds it.
    const quint16 port = freePort();
    QString error;
    QVERIFY2(m_web->start(webOptions(*m_db, *m_clock), u"127.0.0.1:%1"_s.arg(port), {}, {}, &error,
                          nullptr),
             qPrintable(error));
    m_base = m_web->url();
    m_browser = std::make_unique<HeadlessBrowser>();
    QVERIFY2(m_browser->start(&error), qPrintable(error));
    m_browser->setSize(1280, 800, false);
    QVERIFY(signIn());
}

// The browser goes first, then the service, and the database last because the service works on it.
// The service also holds a bare pointer to m_clock, which is left alive here and so outlasts it.
void tst_WebBrowser::cleanupTestCase()
{
    m_browser.reset();
    m_web.reset();
    m_db.reset();
}

// Needs a browser without a session: the root page must lead to /giris, or the method gives up.
// Each failure prints where the browser stands, since the caller only sees false. On success the
// browser is left on /iceridekiler.
bool tst_WebBrowser::signIn()
{
    if (!m_browser->open(m_base + u"/"_s)) { // sent on to the sign-in page
        qWarning("page did not open: %s %s", qPrintable(m_browser->lastError()),
                 qPrintable(m_browser->evaluate(u"location.href"_s).toString()));
        return false;
    }
    if (!m_browser->evaluate(u"location.pathname"_s).toString().endsWith(u"/giris"_s)) {
        qWarning("not the sign-in page: %s",
                 qPrintable(m_browser->evaluate(u"location.href"_s).toString()));
        return false;
    }
    m_browser->evaluate(u"document.getElementById('kullanici').value = 'yon';"
                        "document.getElementById('parola').value = 'gizli';"
                        "document.querySelector('form.signin').submit(); true"_s);
    // The old page stays in place for a while after submit() and is itself already complete, so
    // readyState alone would be true too early. The path tells the new page from the old one.
    if (m_browser->waitFor(u"location.pathname === '/iceridekiler' && "
                           "document.readyState === 'complete'"_s))
        return true;
    qWarning("not signed in: %s: %s",
             qPrintable(m_browser->evaluate(u"location.href"_s).toString()),
             qPrintable(m_browser->evaluate(u"document.body.innerText"_s).toString()));
    return false;
}

void tst_WebBrowser::pages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("shows");
    const QList<std::tuple<QString, QString, QString>> pages = {
        {u"/iceridekiler"_s, u"iceridekiler"_s, u"Zeynep Çelik"_s},
        {u"/gecisler"_s, u"gecisler"_s, u"Hesap Tanımsız"_s},
        {u"/gunluk?tarih=2027-01-04"_s, u"gunluk"_s, u"Giriş - Çıkış Yaptı"_s},
        {u"/cihazlar"_s, u"cihazlar"_s, u"Çıkış Turnikesi"_s},
        {u"/giris"_s, u"giris"_s, u"Kullanıcı Adı"_s},
    };
    // Five pages at two sizes make ten rows, tagged like "gunluk 390x844". The sign-in page comes
    // last for each size, so the sign-out it needs happens once per size.
    for (const auto &[width, height] : {std::pair{1280, 800}, {390, 844}})
        for (const auto &[path, name, shows] : pages)
            QTest::addRow("%s %dx%d", qPrintable(name), width, height)
                << path << name << width << height << shows;
}

void tst_WebBrowser::pages()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, shows);
    if (name == u"giris"_s) {
        // The sign-in page as a signed-out browser sees it; signed in again afterwards.
        m_browser->evaluate(u"document.querySelector('form.out').submit(); true"_s);
        QVERIFY(m_browser->waitFor(u"location.pathname === '/giris'"_s));
    }
    // The size is set before the page opens, so that it is laid out for this screen from the
    // start. Only the 390 wide rows pass true as the last argument.
    m_browser->setSize(width, height, width < 600);
    QVERIFY(m_browser->open(m_base + path));
    // innerText holds the rendered text only, so a text that is in the markup but hidden by the
    // style sheet does not count.
    QVERIFY2(m_browser->evaluate(u"document.body.innerText"_s).toString().contains(shows),
             qPrintable(m_browser->evaluate(u"document.body.innerText"_s).toString()));
    // The style sheet came from this server and the policy let it apply.
    QCOMPARE(m_browser
                 ->evaluate(u"getComputedStyle(document.querySelector('header'))"
                            ".backgroundColor"_s)
                 .toString(),
             u"rgb(18, 58, 92)"_s);
    // Nothing is wider than the screen.
    QVERIFY2(m_browser->evaluate(u"document.documentElement.scrollWidth <= innerWidth"_s).toBool(),
             qPrintable(m_browser->evaluate(u"document.documentElement.scrollWidth"_s)
                            .toVariant()
                            .toString()));
    const QByteArray png = m_browser->screenshot();
    QVERIFY(png.startsWith("\x89PNG"));
    // Without the variable from the build, the pictures go to the system's folder for temporary
    // files.
    const QString folder = qEnvironmentVariable("VELINDO_TEST_BINARY_DIR", QDir::tempPath())
                           + u"/web-screenshots"_s;
    QDir().mkpath(folder);
    // The size is part of the name, as in gunluk-390x844.png, so the two rows of a page do not
    // overwrite each other; a later run replaces the files.
    QFile file(u"%1/%2-%3x%4.png"_s.arg(folder, name).arg(width).arg(height));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png);
    // The rows that follow expect a session, and the one from initTestCase ended with the sign-out
    // above.
    if (name == u"giris"_s)
        QVERIFY(signIn());
}

void tst_WebBrowser::liveWithoutReload()
{
    m_browser->setSize(390, 844, true);
    QVERIFY(m_browser->open(m_base + u"/iceridekiler"_s));
    const int before
        = m_browser->evaluate(u"Number(document.getElementById('sayi').textContent)"_s).toInt();
    // A property set on window is lost when the page is loaded again. Finding it still there after
    // the new name has appeared proves that the page changed in place.
    m_browser->evaluate(u"window.sameDocument = true"_s);
    // Number 100 and person 7 lie beyond the ten passages and six persons of initTestCase. The
    // person is therefore new to the list and must raise the count by exactly one.
    QVERIFY(addPassage(100, 7, u"Yeni Gelen"_s, true, QTime(11, 19)));
    QVERIFY(m_browser->waitFor(u"document.body.innerText.includes('Yeni Gelen')"_s, 10'000));
    QCOMPARE(m_browser->evaluate(u"window.sameDocument === true"_s).toBool(), true);
    QCOMPARE(m_browser->evaluate(u"Number(document.getElementById('sayi').textContent)"_s).toInt(),
             before + 1);
}

// The service paints its reports on an offscreen platform, as here.
QTEST_MAIN(tst_WebBrowser)
#include "tst_webbrowser.moc"
