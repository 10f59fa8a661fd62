/*
 * Tests password hashing by itself and then as the settings use it. The first tests hash a text,
 * verify it and check which stored texts count as hashes. The last two build AppSettings on an ini
 * file in a temporary folder, first with nothing stored, so the defaults apply, then with a stored
 * hash that must replace the default.
 */
#include "AppSettings.h"
#include "ModulePassword.h"
#include "PasswordHash.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPasswordHash : public QObject
{
    Q_OBJECT
private slots:
    void hashVerifies_data();
    void hashVerifies();
    void saltDiffers();
    void isHashed_data();
    void isHashed();
    void defaultsVerify();
    void settingOverridesDefault();
};

// Each row gives a password and a near miss that must be refused: other case, Turkish letters
// turned into plain ones, a space for nothing, a doubled apostrophe.
void TestPasswordHash::hashVerifies_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("other");
    QTest::newRow("plain") << u"KIRAZLI"_s << u"kirazli"_s;
    QTest::newRow("turkish") << u"Şifre-ığüİ"_s << u"Sifre-igui"_s;
    QTest::newRow("empty") << QString() << u" "_s;
    QTest::newRow("apostrophe") << u"o'neil"_s << u"o''neil"_s;
}

void TestPasswordHash::hashVerifies()
{
    QFETCH(QString, password);
    QFETCH(QString, other);
    const QString stored = PasswordHash::hash(password);
    // A bcrypt text has 7 characters of prefix, 22 of salt and 31 of digest, 60 in all. The 12 in
    // the prefix is the cost, 2^12 = 4096 rounds.
    QCOMPARE(stored.size(), 60);
    QVERIFY(stored.startsWith(u"$2b$12$"_s));
    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(PasswordHash::verify(password, stored));
    QVERIFY(!PasswordHash::verify(other, stored));
}

void TestPasswordHash::saltDiffers()
{
    const QString a = PasswordHash::hash(u"35723572"_s);
    const QString b = PasswordHash::hash(u"35723572"_s);
    // The salt is part of the stored text, so comparing two hashes says nothing about the
    // passwords. Only verify() can tell.
    QVERIFY(a != b);
    QVERIFY(PasswordHash::verify(u"35723572"_s, a) && PasswordHash::verify(u"35723572"_s, b));
}

void TestPasswordHash::isHashed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("plain text") << u"KIRAZLI"_s << false;
    QTest::newRow("empty") << QString() << false;
    // The valid hash of the last row without its final character, 59 instead of 60.
    QTest::newRow("one short") << u"$2b$12$V.abXkhCG5pohWVYKp9nl.stNQNwzwV9F71CgTmDtvYxo7xYa5HJ"_s
                               << false;
    // The length is right, but "!" is not in bcrypt's alphabet.
    QTest::newRow("bad character")
        << u"$2b$12$V.abXkhCG5pohWVYKp9nl.stNQNwzwV9F71CgTmDtvYxo7xYa5HJ!"_s << false;
    // Length and characters would do, but the prefix is absent.
    QTest::newRow("60 plain characters") << QString(60, u'a') << false;
    QTest::newRow("bcrypt") << u"$2b$12$V.abXkhCG5pohWVYKp9nl.stNQNwzwV9F71CgTmDtvYxo7xYa5HJK"_s
                            << true;
}

void TestPasswordHash::isHashed()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QCOMPARE(PasswordHash::isHashed(stored), hashed);
    // A value that is not a hash never verifies, not even against itself.
    if (!hashed)
        QVERIFY(!PasswordHash::verify(stored, stored));
}

void TestPasswordHash::defaultsVerify()
{
    QTemporaryDir dir;
    // Nothing has been written to this folder, so the settings answer with their defaults.
    const AppSettings settings(dir.filePath(u"velindo.ini"_s));
    QVERIFY(PasswordHash::verify(u"KIRAZLI"_s, settings.fallbackPasswordHash()));
    QVERIFY(!PasswordHash::verify(u"kirazli"_s, settings.fallbackPasswordHash()));
    QVERIFY(ModulePassword::check(settings, u"35723572"_s));
    // The first seven of the eight digits: a beginning of the password is not enough.
    QVERIFY(!ModulePassword::check(settings, u"3572357"_s));
    QVERIFY(!ModulePassword::check(settings, QString()));
}

void TestPasswordHash::settingOverridesDefault()
{
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"ModulePasswordHash"_s, PasswordHash::hash(u"yeni"_s));
    // Writes the value to the file, which the second AppSettings object reads from the start.
    QVERIFY(settings.sync());
    const AppSettings reread(dir.filePath(u"velindo.ini"_s));
    QVERIFY(ModulePassword::check(reread, u"yeni"_s));
    // A stored hash replaces the default, so the default password stops working.
    QVERIFY(!ModulePassword::check(reread, u"35723572"_s));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
