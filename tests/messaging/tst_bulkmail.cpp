/*
 * Follows a bulk mail from draft to hand-over: a draft is checked for missing fields, member
 * addresses are read as entries ending in a semicolon, entries are joined into one recipient
 * string, and a message goes out as the arguments of a mail program. StandInMailProgram takes the
 * place of that program by way of PATH. The whole process shares PATH, so tests that change it put
 * it back before the next one runs.
 */
#include "BulkMail.h"
#include "MailHandOver.h"
#include "MessagingFixture.h"
#include "StandInMailProgram.h"

Q_DECLARE_METATYPE(BulkMail::Problem)

class TestBulkMail : public QObject
{
    Q_OBJECT
private slots:
    void checksInOrder_data();
    void checksInOrder();
    void recipientsJoined_data();
    void recipientsJoined();
    void membersWithAnAddressInNumberOrder();
    void mailProgramGetsTheMessage_data();
    void mailProgramGetsTheMessage();
    void withoutAMailProgramNothingHappens();
};

// The rows fill the draft in step by step, and the first gap decides the result: with a sender but
// neither recipients nor subject the answer is NoRecipients, not NoSubject. A sender or subject of
// spaces alone counts as missing.
void TestBulkMail::checksInOrder_data()
{
    using P = BulkMail::Problem;
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<P>("problem");
    QTest::addColumn<QString>("text");
    const QStringList one{u"a@x.com;"_s};
    QTest::newRow("nothing filled") << QString() << QStringList{} << QString() << P::NoSender
                                    << u"Gönderenin Mail Adresi Girilmeli !..."_s;
    QTest::newRow("blank sender") << u"   "_s << one << u"Konu"_s << P::NoSender
                                  << u"Gönderenin Mail Adresi Girilmeli !..."_s;
    QTest::newRow("no recipient") << u"k@x.com"_s << QStringList{} << QString() << P::NoRecipients
                                  << u"E-Postanın Kime Gideceği Girilmeli !..."_s;
    QTest::newRow("blank subject")
        << u"k@x.com"_s << one << u"  "_s << P::NoSubject << u"E-Postanın Konusu Girilmeli !..."_s;
    // One entry ";" satisfies the recipient check, although recipientsJoined shows the same list
    // giving an empty string.
    QTest::newRow("only an empty entry passes")
        << u"k@x.com"_s << QStringList{u";"_s} << u"Konu"_s << P::None << QString();
}

void TestBulkMail::checksInOrder()
{
    QFETCH(QString, sender);
    QFETCH(QStringList, recipients);
    QFETCH(QString, subject);
    QFETCH(BulkMail::Problem, problem);
    QFETCH(QString, text);
    const MailDraft draft{sender, subject, u"metin"_s, recipients, {}};
    QCOMPARE(BulkMail::check(draft), problem);
    QCOMPARE(BulkMail::problemText(problem), text);
}

void TestBulkMail::recipientsJoined_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("joined");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("the empty entry") << QStringList{u";"_s} << QString();
    QTest::newRow("one") << QStringList{u"a@x.com;"_s} << u"a@x.com"_s;
    QTest::newRow("three") << QStringList{u"a@x.com;"_s, u"b@y.org;"_s, u"c@z.net;"_s}
                           << u"a@x.com;b@y.org;c@z.net"_s;
}

void TestBulkMail::recipientsJoined()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, joined);
    QCOMPARE(BulkMail::joinedRecipients(entries), joined);
}

void TestBulkMail::membersWithAnAddressInNumberOrder()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // Inserted out of order so that sorting shows: 3, 1 and 5 have addresses and come back as 1,
    // 3, 5. Member 2 with NULL and member 4 with blanks drop out, while member 5 stays in without
    // any name.
    QVERIFY(MessagingFixture::addMembers(db, {{u"3"_s, u"A"_s, u"B"_s, {}, u"uc@x.com"_s},
                                              {u"1"_s, u"C"_s, u"D"_s, {}, u"bir@x.com"_s},
                                              {u"2"_s, u"E"_s, u"F"_s, {}, QString()},
                                              {u"4"_s, u"G"_s, u"H"_s, {}, u"  "_s},
                                              {u"5"_s, QString(), QString(), {}, u"bes@x.com"_s}}));
    QStringList entries;
    QString error;
    QVERIFY2(BulkMail::memberEntries(db.db(), &entries, &error), qPrintable(error));
    QCOMPARE(entries, (QStringList{u"bir@x.com;"_s, u"uc@x.com;"_s, u"bes@x.com;"_s}));
    QCOMPARE(BulkMail::countText(entries.size()), u"Toplam : ( 3 )"_s);
}

void TestBulkMail::mailProgramGetsTheMessage_data()
{
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QString>("address"); // the last argument
    QTest::newRow("three files") << u"a@x.com;b@y.org"_s
                                 << QStringList{u"/tmp/a b.pdf"_s, u"/tmp/ç.txt"_s, u"-x"_s}
                                 << u"mailto:a@x.com;b@y.org"_s;
    QTest::newRow("no files") << u"a@x.com"_s << QStringList{} << u"mailto:a@x.com"_s;
    QTest::newRow("empty recipient string") << QString() << QStringList{} << u"mailto:"_s;
    // The characters = / ? & become %3D %2F %3F %26 while @ and ; stay, so the text cannot begin a
    // mailto header field. The mailto: prefix keeps the leading dashes from being read as an
    // option.
    QTest::newRow("an address that would be an option or a header")
        << u"--attach=/etc/passwd;a@x.com?cc=b@y.org&body=x"_s << QStringList{}
        << u"mailto:--attach%3D%2Fetc%2Fpasswd;a@x.com%3Fcc%3Db@y.org%26body%3Dx"_s;
}

void TestBulkMail::mailProgramGetsTheMessage()
{
    QFETCH(QString, recipients);
    QFETCH(QStringList, attachments);
    QFETCH(QString, address);
    // Has to exist before handOver, so that its folder is first on PATH, and until arguments() has
    // read the file in that folder.
    StandInMailProgram mailProgram;
    // Quotes, $HOME and backquotes would change if a shell expanded them; the body is expected
    // back exactly, line break included.
    const MailMessage message{u"kurum@x.com"_s, recipients, u"Duyuru: İş güvenliği"_s,
                              u"Merhaba,\n\"yarın\" toplantı var; $HOME `x`"_s, attachments};
    QVERIFY(MailHandOver::handOver(message));
    QStringList expected{u"--utf8"_s, u"--subject"_s, message.subject, u"--body"_s, message.body};
    for (const QString &path : attachments)
        expected << u"--attach"_s << path;
    expected << address;
    QCOMPARE(mailProgram.arguments(), expected);
}

void TestBulkMail::withoutAMailProgramNothingHappens()
{
    QTemporaryDir nothingThere;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(nothingThere.path()));
    const bool handedOver = MailHandOver::handOver({u"k@x.com"_s, u"a@x.com"_s, u"Konu"_s, {}, {}});
    // Restored before the check, because a failing QVERIFY leaves the function at once and later
    // tests would run with the empty folder as PATH.
    qputenv("PATH", path);
    QVERIFY(!handedOver);
}

QTEST_GUILESS_MAIN(TestBulkMail)
#include "tst_bulkmail.moc"
