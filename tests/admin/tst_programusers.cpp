/*
 * Saves program users through ProgramUsers into a test database, then checks the outcome by SQL on
 * PERSONEL, by signing in through LoginService, or by opening the records again. Every test
 * function, and every data row of one, runs between init() and cleanup(), so it starts with a new
 * database and no recorded dialogs. ScriptedDialogs takes the place of the person at the screen
 * and keeps the texts shown, which are compared with ProgramUsers' own. The helpers and tests
 * share one DataModule, so a sign-in leaves its session there to be read.
 */
#include "DataModule.h"
#include "LoginService.h"
#include "ProgramUsers.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots as tests in the order declared, one with a _data partner once per
// row. The helpers stay outside the slots so that they are not run as tests.
class TestProgramUsers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passwordIsHashedKeptOrReplaced();
    void tooLongPasswordIsRefused_data();
    void tooLongPasswordIsRefused();
    void trailingBlanksAreTheSameUser_data();
    void trailingBlanksAreTheSameUser();
    void refusalCostsTheSameWhetherTheUserExists_data();
    void refusalCostsTheSameWhetherTheUserExists();
    void photoRules_data();
    void photoRules();
    void phoneMustBeAWholeNumber();
    void roleIsStoredAndSignsInAsSuch();

private:
    bool signIn(const QString &user, const QString &password);
    QString storedPassword(const QString &user);
    void addUser(const QString &user, const QString &password);

    std::unique_ptr<TestDatabase> m_db;
    // Built from m_db's settings, so it is declared after m_db and destroyed before it.
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
};

void TestProgramUsers::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QVERIFY(m_dm->open(nullptr));
    // This member lives through all tests; without clearing, texts of an earlier row would be
    // counted in the exact comparisons.
    m_dialogs.clear();
}

void TestProgramUsers::cleanup()
{
    // The module holds a connection to the test database, so it goes before the database does.
    m_dm.reset();
    m_db.reset();
}

bool TestProgramUsers::signIn(const QString &user, const QString &password)
{
    // A new LoginService for each attempt: only what the data module and the database keep passes
    // from one sign-in to the next.
    LoginService login(*m_dm, m_dialogs);
    return login.signIn({QString(), user, password, false}) == LoginService::Outcome::Accepted;
}

QString TestProgramUsers::storedPassword(const QString &user)
{
    // Read by SQL, not through ProgramUsers, so the tests compare what really reached the table.
    return m_db->scalar(u"SELECT PAROLA FROM PERSONEL WHERE KULLANICI = ?"_s, {user}).toString();
}

void TestProgramUsers::addUser(const QString &user, const QString &password)
{
    ProgramUsers users(m_dm->database(), m_dialogs);
    QVERIFY(users.open());
    // On an empty table the values below fill the first record without addNew(). Once users exist,
    // open() stands on one of them, and without addNew() the values would overwrite it.
    if (users.records().count() > 0)
        QVERIFY(users.records().addNew());
    users.records().setValue(u"AD"_s, u"Ayşe"_s);
    users.records().setValue(u"KULLANICI"_s, user);
    users.setPassword(password);
    QVERIFY(users.records().save());
}

void TestProgramUsers::passwordIsHashedKeptOrReplaced()
{
    addUser(u"ayse"_s, u"gizli"_s);
    QCOMPARE(m_dialogs.texts(), QStringList{ProgramUsers::savedText()});
    // An information box whose one button is "Yes".
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Information);
    QVERIFY(m_dialogs.shown().first().yesButton);
    const QString first = storedPassword(u"ayse"_s);
    // The mark of a bcrypt hash, 60 characters in all: 7 for the mark and cost, 22 of salt and 31
    // of hash.
    QVERIFY(first.startsWith(u"$2b$"_s));
    QCOMPARE(first.size(), 60);
    QVERIFY(signIn(u"ayse"_s, u"gizli"_s));

    // Opened on the last user with an empty password field: saving another change keeps it.
    ProgramUsers users(m_dm->database(), m_dialogs);
    QVERIFY(users.open());
    users.records().setValue(u"SOYAD"_s, u"Yılmaz"_s);
    users.setPassword(QString());
    QVERIFY(users.records().save());
    // Equal to the last character means it was not hashed again: a new salt would change the
    // string even for the same password.
    QCOMPARE(storedPassword(u"ayse"_s), first);
    QVERIFY(signIn(u"ayse"_s, u"gizli"_s));

    users.setPassword(u"yeni parola"_s);
    QVERIFY(users.records().save());
    const QString second = storedPassword(u"ayse"_s);
    QVERIFY(second != first);
    QCOMPARE(second.size(), 60);
    QVERIFY(!signIn(u"ayse"_s, u"gizli"_s));
    QVERIFY(signIn(u"ayse"_s, u"yeni parola"_s));
    // CONTAINING ignores case, so a count of 0 means the new password's plain text is nowhere in
    // the column.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM PERSONEL WHERE PAROLA CONTAINING 'parola'"_s)
                 .toInt(),
             0);
}

void TestProgramUsers::tooLongPasswordIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("stored");
    QTest::newRow("72 letters") << QString(72, u'a') << true;
    QTest::newRow("73 letters") << QString(73, u'a') << false;
    // bcrypt takes 72 bytes, not letters. In UTF-8 ş is two bytes: 36 letters make 72 and pass, 37
    // make 74 and are refused, though far fewer than 72 letters.
    QTest::newRow("36 Turkish letters, 72 bytes") << QString(36, u'ş') << true;
    QTest::newRow("37 Turkish letters, 74 bytes") << QString(37, u'ş') << false;
}

void TestProgramUsers::tooLongPasswordIsRefused()
{
    QFETCH(QString, password);
    QFETCH(bool, stored);
    ProgramUsers users(m_dm->database(), m_dialogs);
    QVERIFY(users.open());
    users.records().setValue(u"KULLANICI"_s, u"uzun"_s);
    users.setPassword(password);
    QCOMPARE(users.records().save(), stored);
    QCOMPARE(m_dialogs.texts(),
             QStringList{stored ? ProgramUsers::savedText() : ProgramUsers::passwordTooLongText()});
    // The table started empty, so a refused save must leave no row at all, not a user without a
    // password.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM PERSONEL"_s).toInt(), stored ? 1 : 0);
    if (stored) {
        QVERIFY(signIn(u"uzun"_s, password));
        // Nothing beyond the 72 bytes would have counted, so a longer one never signs in.
        QVERIFY(!signIn(u"uzun"_s, password + u'x'));
    }
}

void TestProgramUsers::trailingBlanksAreTheSameUser_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("typed");
    QTest::newRow("saved with blanks") << u"ali  "_s << u"ali"_s;
    QTest::newRow("typed with blanks") << u"ali"_s << u"ali "_s;
}

void TestProgramUsers::trailingBlanksAreTheSameUser()
{
    QFETCH(QString, saved);
    QFETCH(QString, typed);
    addUser(saved, u"parola"_s);
    // The bar makes trailing blanks visible: a name stored as typed would come back as "ali  |".
    QCOMPARE(m_db->scalar(u"SELECT KULLANICI || '|' FROM PERSONEL"_s).toString(), u"ali|"_s);
    QVERIFY(signIn(typed, u"parola"_s));
    // The session takes the name without blanks even when "ali " was typed.
    QCOMPARE(m_dm->session().userLogin, u"ali"_s);
    // The fallback login is one name too, with or without blanks (let in beside an
    // administrator only by its setting).
    m_db->settings().setValue(u"FallbackLoginAlways"_s, 1);
    QVERIFY(signIn(u"KIRAZLI "_s, u"KIRAZLI"_s));
}

void TestProgramUsers::refusalCostsTheSameWhetherTheUserExists_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("user with a hashed password") << u"ayse"_s;
    QTest::newRow("user with a plain password") << u"eski"_s;
    QTest::newRow("nobody of that name") << u"yok"_s;
    QTest::newRow("the fallback name") << u"KIRAZLI"_s;
}

void TestProgramUsers::refusalCostsTheSameWhetherTheUserExists()
{
    QFETCH(QString, user);
    addUser(u"ayse"_s, u"gizli"_s);
    // Inserted by SQL because ProgramUsers would hash the password, and this row needs a plain
    // one.
    QVERIFY(m_db->exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA) VALUES (9, 'eski', 'x')"_s));
    // Kept here instead of using the signIn() helper, whose LoginService is gone, with its count,
    // when it returns.
    LoginService login(*m_dm, m_dialogs);
    QCOMPARE(login.signIn({QString(), user, u"yanlış"_s, false}), LoginService::Outcome::Refused);
    // One user's hash and the fallback's, whoever was asked for.
    QCOMPARE(login.hashChecks(), 2);
}

void TestProgramUsers::photoRules_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("storedStart");
    // Stored bytes tell the format: a bitmap begins with "BM", a JPEG with FF D8. The file name's
    // ending decides, and its case matters: .jpg and .JPG are converted, .Jpg is not.
    QTest::newRow(".jpg becomes a bitmap")
        << u"foto.jpg"_s << QByteArray("JPG") << QByteArray("BM");
    QTest::newRow(".JPG becomes a bitmap")
        << u"foto.JPG"_s << QByteArray("JPG") << QByteArray("BM");
    QTest::newRow(".Jpg is taken as it is")
        << u"foto.Jpg"_s << QByteArray("JPG") << QByteArray("\xFF\xD8");
    QTest::newRow(".bmp is taken as it is")
        << u"foto.bmp"_s << QByteArray("BMP") << QByteArray("BM");
}

void TestProgramUsers::photoRules()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, storedStart);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = m_db->folder() + u'/' + fileName;
    // The format is given explicitly, so the file's content comes from the row and not from its
    // name.
    QVERIFY(picture.save(path, format.constData()));

    ProgramUsers users(m_dm->database(), m_dialogs);
    QVERIFY(users.open());
    users.records().setValue(u"KULLANICI"_s, u"foto"_s);
    QVERIFY(users.loadPhoto(path));
    QVERIFY2(users.records().save(), qPrintable(m_dialogs.texts().join(u'|')));
    // A second object reads the photo back from the database, not from the first one's memory.
    ProgramUsers again(m_dm->database(), m_dialogs);
    QVERIFY(again.open());
    // RESIM holds base64 text, so it is decoded before its first bytes are compared.
    const QByteArray stored = QByteArray::fromBase64(
        again.records().value(u"RESIM"_s).toByteArray());
    QVERIFY(stored.startsWith(storedStart));
    QCOMPARE(again.photo().size(), QSize(30, 20));
    // A limit instead of exactly 255, since JPEG is lossy and may shift the red a little.
    QCOMPARE(again.photo().pixelColor(5, 5).red() > 200, true);

    again.clearPhoto();
    QVERIFY(again.records().save());
    QVERIFY(m_db->scalar(u"SELECT RESIM FROM PERSONEL"_s).isNull());

    // A file that is no picture is said so and changes nothing.
    QFile junk(m_db->folder() + u"/bozuk.bmp"_s);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("no picture");
    junk.close();
    m_dialogs.clear();
    QVERIFY(!again.loadPhoto(junk.fileName()));
    QCOMPARE(m_dialogs.texts().size(), 1);
    // With the field unedited, a later save has no new photo to write.
    QVERIFY(!again.records().isEdited(u"RESIM"_s));
}

void TestProgramUsers::phoneMustBeAWholeNumber()
{
    QString problem;
    // The leading zero is lost in the number, and 2125551234 still fits a 32-bit int, whose
    // largest value is 2147483647. 99999999999 below does not.
    QCOMPARE(ProgramUsers::readPhone(u"02125551234"_s, &problem).toInt(), 2125551234);
    QVERIFY(problem.isEmpty());
    // An empty field is allowed: null and no problem. An invalid QVariant counts as null too, so
    // the problem text is what tells the two apart.
    QVERIFY(ProgramUsers::readPhone(u""_s, &problem).isNull());
    QVERIFY(problem.isEmpty());
    for (const QString &bad : {u"0212 555"_s, u"abc"_s, u"99999999999"_s}) {
        // Cleared each time, or the text of the previous bad number would satisfy the comparison.
        problem.clear();
        QVERIFY(!ProgramUsers::readPhone(bad, &problem).isValid());
        QCOMPARE(problem, ProgramUsers::phoneText());
    }
}

// Runs without a GUI application, so no display is needed; QImage works without one. The moc file
// is included because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestProgramUsers)
#include "tst_programusers.moc"

void TestProgramUsers::roleIsStoredAndSignsInAsSuch()
{
    addUser(u"ayse"_s, u"gizli"_s);
    // addUser() sets no role, and such a user reads as 0, which signs in as an administrator.
    QCOMPARE(m_db->scalar(u"SELECT YETKI FROM PERSONEL"_s).toInt(), 0);
    QVERIFY(signIn(u"ayse"_s, u"gizli"_s));
    QCOMPARE(m_dm->session().userRole, UserRole::Administrator);

    ProgramUsers users(m_dm->database(), m_dialogs);
    QVERIFY(users.open());
    QCOMPARE(ProgramUsers::roleIndex(users.records().value(u"YETKI"_s)), 0);
    // roleValue() turns a position in the screen's list into the value for YETKI, and roleIndex()
    // turns it back; position 1 is the operator.
    users.records().setValue(u"YETKI"_s, ProgramUsers::roleValue(1));
    QVERIFY(users.records().save());
    // The session still holds Administrator from the first sign-in, so Operator below shows that
    // the role was read anew.
    QVERIFY(signIn(u"ayse"_s, u"gizli"_s));
    QCOMPARE(m_dm->session().userRole, UserRole::Operator);
    // A user from before roles reads as an administrator on the screen.
    QCOMPARE(ProgramUsers::roleIndex(QVariant()), 0);
}
