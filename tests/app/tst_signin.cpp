/*
 * Runs the sign-in logic against throwaway databases and checks what each attempt leaves behind:
 * the outcome, the session, the stored rows and the dialogs shown. Tests that need a database
 * build a Fixture and call its open() first, insert personnel and institution rows with plain SQL,
 * then drive LoginService and read the results back through the data module's session and the
 * database. The data functions hold the cases as table rows, so most rules are stated there and
 * the test bodies only replay them. Host address parsing is tested on its own, without a database.
 */
#include "DataModule.h"
#include "HostAddress.h"
#include "LoginService.h"
#include "PasswordHash.h"
#include "SampleUsers.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

using Outcome = LoginService::Outcome;
// QTest::addColumn and QFETCH carry values through QVariant, so both enums must be known to the
// meta-type system. The macro has to stand at global scope, ahead of the first use as a column
// type.
Q_DECLARE_METATYPE(LoginService::Outcome)
Q_DECLARE_METATYPE(UserRole)

namespace {
// A fresh database, the data module open on it, and the sign-in logic with scripted dialogs.
struct Fixture
{
    // Members are destroyed in reverse order: login goes before the dialogs and data module it was
    // built from, and the data module goes before the database it was opened on. Keep this order
    // when adding members.
    TestDatabase t;
    std::unique_ptr<DataModule> dm;
    ScriptedDialogs dialogs;
    std::unique_ptr<LoginService> login;

    // Returns false with the reason printed, and login is then still null. Callers therefore wrap
    // the call in QVERIFY, which leaves the test before anything is dereferenced.
    bool open()
    {
        dm = std::make_unique<DataModule>(t.settings());
        QString error;
        // The check short-circuits: if the test database could not be made, the module is not
        // opened and error stays empty, so the warning carries only the database's own text.
        if (!t.isValid() || !dm->open(&error)) {
            qWarning().noquote() << t.errorText() << error;
            return false;
        }
        login = std::make_unique<LoginService>(*dm, dialogs);
        return true;
    }
};
} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table, and its partner
// then runs once per row, with init() called before each run. A new test has to be declared in
// this section or it is not run.
class TestSignIn : public QObject
{
    Q_OBJECT
private slots:
    // A connection removed while a copy of it is still held breaks that copy's queries.
    void init() { QTest::failOnWarning(QRegularExpression(u"removeDatabase"_s)); }
    void hostAddress_data();
    void hostAddress();
    void signIn_data();
    void signIn();
    void plainPasswordUpgradedOnce();
    void roleComesFromTheSignedInUser_data();
    void roleComesFromTheSignedInUser();
    void fallbackOnlyWhileNoAdministratorCanSignIn_data();
    void fallbackOnlyWhileNoAdministratorCanSignIn();
    void administratorCheckTouchesNoSession_data();
    void administratorCheckTouchesNoSession();
    void loadReportsEmptyPersonnel();
    void noDatabaseAtAllKeepsScreenOpen();

private:
    // Accepts connections (the kernel does, while the test waits) and never answers.
    QTcpServer m_silentHost;
};

void TestSignIn::hostAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // Port 0 means that the text named no port.
    QTest::newRow("name") << u"SRV01"_s << u"SRV01"_s << 0;
    QTest::newRow("address with blanks") << u" 192.168.1.5 "_s << u"192.168.1.5"_s << 0;
    QTest::newRow("colon port") << u"SRV01:3051"_s << u"SRV01"_s << 3051;
    QTest::newRow("slash port") << u"SRV01/3051"_s << u"SRV01"_s << 3051;
    // 70000 is above 65535, the highest TCP port, so the text is not split: all of it stays the
    // host and the port remains 0.
    QTest::newRow("port out of range") << u"SRV01:70000"_s << u"SRV01:70000"_s << 0;
}

void TestSignIn::hostAddress()
{
    QFETCH(QString, text);
    const HostAddress address = HostAddress::parse(text);
    QTEST(address.host, "host");
    QTEST(address.port, "port");
}

// Each row: program users as "KULLANICI|PAROLA|AD|SOYAD" (PAROLA "#x" stores the hash of x), the
// host address in REGISTER, and what the operator enters.
void TestSignIn::signIn_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("prefilled");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("unreachableShown");

    // signIn() numbers the users from 1 in list order, so ali is expected as number 1 and o'neil
    // as number 2 in the rows below.
    const QStringList users{u"ali|#gizli|Ali|Veli"_s, u"o'neil|#pa'ss|Ayşe|O'Neil"_s};
    QTest::newRow("hashed password")
        << users << QString() << u"Online"_s << u"ali"_s << u"gizli"_s << false << Outcome::Accepted
        << u"Ali Veli"_s << u"1"_s << false;
    QTest::newRow("apostrophe in name")
        << users << QString() << u"Online"_s << u"o'neil"_s << u"pa'ss"_s << false
        << Outcome::Accepted << u"Ayşe O'Neil"_s << u"2"_s << false;
    // Pasted into the SQL text, this name would close the quote and make the condition true for
    // every row. The password is the real one of the first user, so a match on that row would be
    // accepted; Refused shows the name is handled as plain data.
    QTest::newRow("injection attempt")
        << users << QString() << u"Online"_s << u"x' OR '1'='1"_s << u"gizli"_s << false
        << Outcome::Refused << u"Admin"_s << QString() << false;
    // The only row with a mode other than Online. As the institution row starts out as Online,
    // this is the one that proves the mode is written, and that a refusal does not prevent it.
    QTest::newRow("wrong password")
        << users << QString() << u"Ofline"_s << u"ali"_s << u"yanlis"_s << false << Outcome::Refused
        << u"Admin"_s << QString() << false;
    // The users are administrators (made before roles): the fallback no longer lets anyone in.
    QTest::newRow("fallback typed beside administrators")
        << users << QString() << u"Online"_s << u"KIRAZLI"_s << u"KIRAZLI"_s << false
        << Outcome::Refused << u"Admin"_s << QString() << false;
    QTest::newRow("fallback wrong case")
        << users << QString() << u"Online"_s << u"KIRAZLI"_s << u"kirazli"_s << false
        << Outcome::Refused << u"Admin"_s << QString() << false;
    // With fallbackPrefilled set, the asterisks are accepted in place of a typed password. The
    // fallback has no personnel row, so the number stays empty.
    QTest::newRow("empty personnel, prefilled")
        << QStringList() << QString() << u"Online"_s << u"KIRAZLI"_s << u"********"_s << true
        << Outcome::Accepted << u"Admin"_s << QString() << false;
    QTest::newRow("prefilled stand-in once users exist")
        << users << QString() << u"Online"_s << u"KIRAZLI"_s << u"********"_s << true
        << Outcome::Refused << u"Admin"_s << QString() << false;
    // Normally nothing listens on port 1 of the local machine, so the connection fails at once.
    // The sign-in then goes on with the local database, where the same users are stored, and is
    // accepted after showing the message.
    QTest::newRow("unreachable host falls back")
        << users << u"127.0.0.1:1"_s << u"Online"_s << u"ali"_s << u"gizli"_s << false
        << Outcome::Accepted << u"Ali Veli"_s << u"1"_s << true;
    // The listener is a member so that it outlives this function and is still there when the rows
    // run. The check keeps a repeated call from listening twice, which QTcpServer refuses. No port
    // is given, so the system picks a free one.
    if (!m_silentHost.isListening())
        QVERIFY(m_silentHost.listen(QHostAddress::LocalHost));
    // Unlike the refused port above, this connection is established but no reply follows, so the
    // row passes only if the attempt gives up waiting by itself.
    QTest::newRow("host that never answers falls back")
        << users << u"127.0.0.1:%1"_s.arg(m_silentHost.serverPort()) << u"Online"_s << u"ali"_s
        << u"gizli"_s << false << Outcome::Accepted << u"Ali Veli"_s << u"1"_s << true;
}

void TestSignIn::signIn()
{
    QFETCH(QStringList, users);
    QFETCH(QString, host);
    QFETCH(QString, mode);

    // Each row gets its own database, so passwords and modes written by one row cannot reach the
    // next.
    Fixture f;
    QVERIFY(f.open());
    TestDatabase &t = f.t;
    // An empty host is bound as a typed null, so REGISTER holds NULL rather than an empty string.
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL1, REGISTER) VALUES (1, 'Online', ?)"_s,
                   {host.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : host}));
    // A second institution row, there to show that the sign-in leaves it alone.
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL1) VALUES (2, 'Online')"_s));
    int sira = 0;
    for (const QString &line : users) {
        const QStringList v = line.split(u'|');
        // The leading # is cut off before hashing: "#gizli" stores the hash of "gizli". Text
        // without it is stored as it stands, as a plain password.
        const QString parola = v[1].startsWith(u'#') ? PasswordHash::hash(v[1].mid(1)) : v[1];
        QVERIFY(t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, AD, SOYAD) "
                       u"VALUES (?, ?, ?, ?, ?)"_s,
                       {++sira, v[0], parola, v[2], v[3]}));
    }
    DataModule &dm = *f.dm;
    QVERIFY(f.login->load());

    LoginRequest request;
    request.workingMode = mode;
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, prefilled);
    request.userName = user;
    request.password = password;
    request.fallbackPrefilled = prefilled;
    QTEST(f.login->signIn(request), "outcome");

    QFETCH(Outcome, outcome);
    QCOMPARE(dm.session().loginAccepted, outcome == Outcome::Accepted ? 1 : 0);
    QTEST(dm.session().userDisplayName, "displayName");
    QTEST(dm.session().userNumber, "number");
    // userLogin is expected only when a personnel row signed in. The accepted fallback has no
    // number, so its login name must stay empty although the outcome is Accepted.
    QCOMPARE(dm.session().userLogin,
             outcome == Outcome::Accepted && !dm.session().userNumber.isEmpty() ? user : QString());
    // Expected for every row, also after a refusal or a fall back from an unreachable host.
    QCOMPARE(dm.session().connectionMode, u"server"_s);
    // The fixed text leads the box; why the host failed follows it.
    const QStringList shown = f.dialogs.texts();
    QTEST(std::any_of(shown.begin(), shown.end(),
                      [](const QString &text) {
                          return text.startsWith(LoginService::unreachableHostText());
                      }),
          "unreachableShown");
    // The working mode lands in the first institution row, refused or not.
    QCOMPARE(t.scalar(u"SELECT TEL1 FROM KOOPERATIF WHERE BLGLKODU = 1"_s).toString(), mode);
    QCOMPARE(t.scalar(u"SELECT TEL1 FROM KOOPERATIF WHERE BLGLKODU = 2"_s).toString(), u"Online"_s);
    // The connection must remain usable whatever the outcome, including after a failed host
    // attempt.
    QVERIFY(dm.database().isOpen());
}

// Follows one plain password through three attempts: the first accepts it and replaces it with a
// hash, the second checks against that hash, and the third offers the hash itself and is refused.
void TestSignIn::plainPasswordUpgradedOnce()
{
    Fixture f;
    QVERIFY(f.open());
    TestDatabase &t = f.t;
    QVERIFY(t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, AD, SOYAD) "
                   u"VALUES (5, 'mehmet', 'eski', 'Mehmet', 'Öz')"_s));
    LoginService &login = *f.login;
    // The fields are working mode, user name, password and the prefilled flag, in that order.
    LoginRequest request{QString(), u"mehmet"_s, u"eski"_s, false};

    QCOMPARE(login.signIn(request), Outcome::Accepted);
    QCOMPARE(f.dm->session().userNumber, u"5"_s);
    const QString stored = t.scalar(u"SELECT PAROLA FROM PERSONEL"_s).toString();
    QVERIFY2(PasswordHash::isHashed(stored), qPrintable(stored));
    QVERIFY(PasswordHash::verify(u"eski"_s, stored));

    // The second sign-in goes through the hash, which is left as it is.
    QCOMPARE(login.signIn(request), Outcome::Accepted);
    QCOMPARE(t.scalar(u"SELECT PAROLA FROM PERSONEL"_s).toString(), stored);
    // The stored hash typed as a password is no way in.
    request.password = stored;
    QCOMPARE(login.signIn(request), Outcome::Refused);
    // Neither the upgrade nor the refusal may open a dialog; the caller learns of a refusal from
    // the outcome alone.
    QVERIFY(f.dialogs.texts().isEmpty());
}

void TestSignIn::roleComesFromTheSignedInUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<UserRole>("role");
    // The plain passwords are turned into hashes on the first sign-in; that is beside the point.
    QTest::newRow("user from before roles") << u"eski"_s << u"1"_s << UserRole::Administrator;
    QTest::newRow("administrator") << u"yonetici"_s << u"2"_s << UserRole::Administrator;
    QTest::newRow("operator") << u"operator"_s << u"3"_s << UserRole::Operator;
    QTest::newRow("unknown role value") << u"garip"_s << u"4"_s << UserRole::Administrator;
    QTest::newRow("fallback after an operator")
        << u"KIRAZLI"_s << u"KIRAZLI"_s << UserRole::Administrator;
    // A failed attempt must also clear the earlier role: after the operator's sign-in the session
    // is expected to say Administrator, not Operator.
    QTest::newRow("refused after an operator")
        << u"operator"_s << u"yanlis"_s << UserRole::Administrator;
}

void TestSignIn::roleComesFromTheSignedInUser()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                     u" (1, 'eski', '1', NULL)"_s));
    QVERIFY(f.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                     u" (2, 'yonetici', '2', 0)"_s));
    QVERIFY(f.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                     u" (3, 'operator', '3', 1)"_s));
    // Of the stored values here only 1 makes an operator. NULL, 0 and the unknown 7 all count as
    // administrator.
    QVERIFY(f.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                     u" (4, 'garip', '4', 7)"_s));
    // A session that an operator held before must not lend its role to the next sign-in.
    QCOMPARE(f.login->signIn({QString(), u"operator"_s, u"3"_s, false}), Outcome::Accepted);
    QCOMPARE(f.dm->session().userRole, UserRole::Operator);
    QFETCH(QString, user);
    QFETCH(QString, password);
    // The outcome is ignored on purpose, since the table mixes good and bad passwords; only the
    // role left in the session matters.
    f.login->signIn({QString(), user, password, false});
    QTEST(f.dm->session().userRole, "role");
}

// Each user as "KULLANICI|YETKI" (an empty KULLANICI stored as NULL, YETKI empty for NULL).
void TestSignIn::fallbackOnlyWhileNoAdministratorCanSignIn_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("always"); // FallbackLoginAlways, empty for not set
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no users") << QStringList() << QString() << true;
    // Operators do not count, however many there are: without an administrator the fallback stays
    // open.
    QTest::newRow("only operators") << QStringList{u"op|1"_s, u"op2|1"_s} << QString() << true;
    QTest::newRow("an administrator") << QStringList{u"op|1"_s, u"yon|0"_s} << QString() << false;
    QTest::newRow("a user from before roles") << QStringList{u"eski|"_s} << QString() << false;
    QTest::newRow("an odd role value") << QStringList{u"garip|7"_s} << QString() << false;
    // A row without a name can never sign in, so it shuts nobody out.
    QTest::newRow("an administrator without a name") << QStringList{u"|0"_s} << QString() << true;
    // The name is stored as a single space, not NULL, and must be treated like a missing one.
    QTest::newRow("an administrator with a blank name")
        << QStringList{u" |0"_s} << QString() << true;
    // Setting 1 opens the fallback even beside an administrator, while 0 behaves as if nothing
    // were set.
    QTest::newRow("an administrator, setting 1") << QStringList{u"yon|0"_s} << u"1"_s << true;
    QTest::newRow("an administrator, setting 0") << QStringList{u"yon|0"_s} << u"0"_s << false;
}

void TestSignIn::fallbackOnlyWhileNoAdministratorCanSignIn()
{
    QFETCH(QStringList, users);
    QFETCH(QString, always);
    Fixture f;
    QVERIFY(f.open());
    int sira = 0;
    for (const QString &line : users) {
        // split() keeps empty parts, so "eski|" and "|0" both give two entries and v[1] exists in
        // each row.
        const QStringList v = line.split(u'|');
        const QVariant name = v[0].isEmpty() ? QVariant(QMetaType::fromType<QString>()) : v[0];
        const QVariant role = v[1].isEmpty() ? QVariant(QMetaType::fromType<int>()) : v[1].toInt();
        QVERIFY(f.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA, YETKI) VALUES"
                         u" (?, ?, 'x', ?)"_s,
                         {++sira, name, role}));
    }
    // Set after the data module was opened, so the row with setting 1 passes only if the value is
    // looked up later than that.
    if (!always.isEmpty())
        f.t.settings().setValue(u"FallbackLoginAlways"_s, always);
    QFETCH(bool, accepted);
    QCOMPARE(f.login->signIn({QString(), u"KIRAZLI"_s, u"KIRAZLI"_s, false}),
             accepted ? Outcome::Accepted : Outcome::Refused);
    if (accepted) {
        QCOMPARE(f.dm->session().userRole, UserRole::Administrator);
        // The suffix in the audit name tells a fallback sign-in from a personnel user who happens
        // to have the same name.
        QCOMPARE(f.dm->session().auditName(), u"KIRAZLI (yedek giriş)"_s);
    }
    // The door the sign-in's panels use follows the same rule.
    QCOMPARE(f.login->checkAdministrator(u"KIRAZLI"_s, u"KIRAZLI"_s).has_value(), accepted);
    QVERIFY(f.dialogs.texts().isEmpty());
}

void TestSignIn::administratorCheckTouchesNoSession_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("named"); // the audit name, empty when refused
    QTest::newRow("administrator") << u"yon"_s << u"gizli"_s << u"yon"_s;
    QTest::newRow("plain-stored administrator") << u"eski"_s << u"düz"_s << u"eski"_s;
    // The operator's refusal comes from the role: being a known user is not enough for this check.
    QTest::newRow("operator") << u"op"_s << u"gizli"_s << QString();
    QTest::newRow("wrong password") << u"yon"_s << u"yanlış"_s << QString();
    QTest::newRow("the module password") << QString() << u"35723572"_s << QString();
    QTest::newRow("the fallback beside an administrator")
        << u"KIRAZLI"_s << u"KIRAZLI"_s << QString();
}

void TestSignIn::administratorCheckTouchesNoSession()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(addSampleUsers(f.t));
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, named);
    // An empty optional means refused. value_or turns it into the empty string that the table uses
    // for the same thing.
    const std::optional<QString> administrator = f.login->checkAdministrator(user, password);
    QCOMPARE(administrator.value_or(QString()), named);
    const Session &session = f.dm->session();
    // Nobody has signed in on this fixture, so any trace in the session could only come from the
    // check itself.
    QVERIFY(!session.loginAccepted);
    QVERIFY(session.userLogin.isEmpty() && session.auditName().isEmpty());
    // A plain password let through is stored as a hash, as at the sign-in.
    QVERIFY(PasswordHash::isHashed(
                f.t.scalar(u"SELECT PAROLA FROM PERSONEL WHERE SIRA = 3"_s).toString())
            == (user == u"eski"_s));
}

void TestSignIn::loadReportsEmptyPersonnel()
{
    Fixture f;
    QVERIFY(f.open());
    // The only institution row has key 4, so the working mode must not depend on a row with key 1.
    QVERIFY(f.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL1) VALUES (4, 'Ofline')"_s));
    LoginService &login = *f.login;
    QVERIFY(login.load());
    QVERIFY(login.personnelEmpty());
    QCOMPARE(login.workingMode(), u"Ofline"_s);
    // A row with only a number and a name is enough to count as personnel. load() runs again
    // before the flag is read, as the row was added after the first call.
    QVERIFY(f.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI) VALUES (1, 'a')"_s));
    QVERIFY(login.load());
    QVERIFY(!login.personnelEmpty());
}

// Both ways to a database fail in turn: the host in REGISTER refuses, then the local file is
// missing. The result is StayOpen rather than Refused, because the name and password could not be
// checked at all.
void TestSignIn::noDatabaseAtAllKeepsScreenOpen()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, REGISTER) VALUES (1, '127.0.0.1:1')"_s));
    // The local file is gone by the time the host fails.
    f.t.settings().setValue(u"DatabasePath"_s, f.t.folder() + u"/YOK.GDB"_s);
    const LoginRequest request{QString(), u"KIRAZLI"_s, u"KIRAZLI"_s, false};
    QCOMPARE(f.login->signIn(request), Outcome::StayOpen);
    QCOMPARE(f.dm->session().loginAccepted, false);
    const QStringList texts = f.dialogs.texts();
    // The count is compared first because a failed QCOMPARE leaves the test, which keeps the two
    // indexes below in range. The order matters too: the host message comes first, then the one
    // naming the missing file.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(LoginService::unreachableHostText()), qPrintable(texts[0]));
    QVERIFY(texts[1].contains(u"YOK.GDB"_s));
}

// The class with Q_OBJECT lives in this source file, so its generated code has to be included
// here, after the full class definition; without it the program does not link.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
