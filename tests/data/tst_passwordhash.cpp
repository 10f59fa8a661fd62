/*
 * Checks how passwords are hashed, recognised, verified and changed. The first tests use the hash
 * functions alone; the later ones go through a settings file in a temporary folder, where a stored
 * hash takes the place of the built-in one. A change is made through one settings object and
 * mostly judged through a second one that reads the file again. Refused changes must leave the
 * former password working, on disk and in the object at hand.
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
    void modulePasswordChange_data();
    void modulePasswordChange();
    void refusedChangesKeepThePassword();
};

void TestPasswordHash::hashVerifies_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("other");
    QTest::newRow("plain") << u"KIRAZLI"_s << u"kirazli"_s;
    // The second text is the first without its Turkish letters; folding them to ASCII before
    // hashing would make both verify.
    QTest::newRow("turkish") << u"Şifre-ığüİ"_s << u"Sifre-igui"_s;
    // An empty password can be hashed like another one, and a single blank is not the same as
    // empty.
    QTest::newRow("empty") << QString() << u" "_s;
    QTest::newRow("apostrophe") << u"o'neil"_s << u"o''neil"_s;
}

void TestPasswordHash::hashVerifies()
{
    QFETCH(QString, password);
    QFETCH(QString, other);
    const QString stored = PasswordHash::hash(password);
    // 7 characters of prefix, 22 of salt and 31 of digest make 60. The 12 in the prefix is the
    // cost, 2^12 = 4096 rounds.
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
    // The random salt makes two hashes of one password differ, so a password is checked with
    // verify, not by hashing it again and comparing the strings.
    QVERIFY(a != b);
    QVERIFY(PasswordHash::verify(u"35723572"_s, a) && PasswordHash::verify(u"35723572"_s, b));
}

void TestPasswordHash::isHashed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("plain text") << u"KIRAZLI"_s << false;
    QTest::newRow("empty") << QString() << false;
    // The valid hash of the last row without its final letter: 59 characters.
    QTest::newRow("one short") << u"$2b$12$V.abXkhCG5pohWVYKp9nl.stNQNwzwV9F71CgTmDtvYxo7xYa5HJ"_s
                               << false;
    // 60 characters again, so the length passes and only the "!" gives it away.
    QTest::newRow("bad character")
        << u"$2b$12$V.abXkhCG5pohWVYKp9nl.stNQNwzwV9F71CgTmDtvYxo7xYa5HJ!"_s << false;
    // Right length and permitted letters, but no bcrypt prefix.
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
    // The file does not exist in the fresh folder, so both hashes are the built-in defaults.
    const AppSettings settings(dir.filePath(u"velindo.ini"_s));
    QVERIFY(PasswordHash::verify(u"KIRAZLI"_s, settings.fallbackPasswordHash()));
    QVERIFY(!PasswordHash::verify(u"kirazli"_s, settings.fallbackPasswordHash()));
    QVERIFY(ModulePassword::check(settings, u"35723572"_s));
    QVERIFY(!ModulePassword::check(settings, u"3572357"_s));
    QVERIFY(!ModulePassword::check(settings, QString()));
}

void TestPasswordHash::settingOverridesDefault()
{
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"ModulePasswordHash"_s, PasswordHash::hash(u"yeni"_s));
    // sync brings the hash to the file; without it the second object below could still find the
    // default.
    QVERIFY(settings.sync());
    const AppSettings reread(dir.filePath(u"velindo.ini"_s));
    QVERIFY(ModulePassword::check(reread, u"yeni"_s));
    QVERIFY(!ModulePassword::check(reread, u"35723572"_s));
}

// From the built-in password, as a new installation has it. `refusal` is a word the message
// holds, empty when the change is made.
void TestPasswordHash::modulePasswordChange_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("refusal");
    const QString builtIn = u"35723572"_s;
    QTest::newRow("changed") << builtIn << u"Yeni-Şifre 1"_s << u"Yeni-Şifre 1"_s << QString();
    QTest::newRow("wrong old") << u"3572357"_s << u"yeni"_s << u"yeni"_s << u"Eski şifre"_s;
    // The old password is compared as typed: a blank at the end is not trimmed away.
    QTest::newRow("old with a trailing blank")
        << builtIn + u' ' << u"yeni"_s << u"yeni"_s << u"Eski şifre"_s;
    // The repeat differs in one letter, i against dotless ı, so the comparison must be exact.
    QTest::newRow("repeat differs") << builtIn << u"yeni"_s << u"yenı"_s << u"tekrarı"_s;
    QTest::newRow("empty") << builtIn << QString() << QString() << u"boş"_s;
    QTest::newRow("the same again") << builtIn << builtIn << builtIn << u"eskisiyle"_s;
    // 37 two-byte letters: 74 bytes, of which bcrypt would read 72.
    QTest::newRow("too long") << builtIn << QString(37, u'ş') << QString(37, u'ş') << u"uzun"_s;
}

void TestPasswordHash::modulePasswordChange()
{
    QFETCH(QString, old);
    QFETCH(QString, typed);
    QFETCH(QString, repeated);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"velindo.ini"_s);
    {
        // This object lives in its own block and is gone before the file is read again, so the
        // checks below cannot rest on its memory.
        AppSettings settings(file);
        QVERIFY(ModulePassword::isDefault(settings));
        const QString result = ModulePassword::change(settings, old, typed, repeated);
        // An empty result means the change was made; otherwise it is the message, of which just
        // one telling word is compared.
        QVERIFY2(refusal.isEmpty() ? result.isEmpty() : result.contains(refusal),
                 qPrintable(result));
    }
    // What the file holds, as the next start reads it.
    const AppSettings reread(file);
    // A refused change leaves the built-in password in force; an accepted one ends it.
    QCOMPARE(ModulePassword::isDefault(reread), !refusal.isEmpty());
    QCOMPARE(ModulePassword::check(reread, u"35723572"_s), !refusal.isEmpty());
    // In the row "the same again" the typed password is refused and yet still verifies, being the
    // built-in one, so this comparison would fail there.
    if (typed != u"35723572"_s)
        QCOMPARE(ModulePassword::check(reread, typed), refusal.isEmpty());
    // Holds after a refusal too, since the built-in value is itself a hash.
    QVERIFY(PasswordHash::isHashed(reread.modulePasswordHash()));
}

void TestPasswordHash::refusedChangesKeepThePassword()
{
    // Taking the built-in one back is refused too: the change would undo itself.
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    QVERIFY(ModulePassword::change(settings, u"35723572"_s, u"ara"_s, u"ara"_s).isEmpty());
    QVERIFY(!ModulePassword::change(settings, u"ara"_s, u"35723572"_s, u"35723572"_s).isEmpty());
    QVERIFY(ModulePassword::check(settings, u"ara"_s));
    // A settings path that is a folder can never be written.
    AppSettings folder(dir.path());
    // The change passes the password rules here and fails at the write, which must come back as a
    // message and not as success.
    const QString refused = ModulePassword::change(folder, u"35723572"_s, u"yeni"_s, u"yeni"_s);
    QVERIFY2(refused.contains(u"yazılamadı"_s), qPrintable(refused));
    // The same object is asked, not a reread one: after the failed write the new hash must not
    // stay behind in memory.
    QVERIFY(ModulePassword::check(folder, u"35723572"_s));
    QVERIFY(!ModulePassword::check(folder, u"yeni"_s));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
