#include "BulkMailDialog.h"
#include "BulkSmsDialog.h"
#include "GatewayServer.h"
#include "MessagingFixture.h"
#include "ScriptedDialogs.h"
#include "SmsAccountDialog.h"
#include "SmsGateway.h"
#include "StandInMailProgram.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {
// Limit in milliseconds given to the gateway where a test must not end because a request ran out
// of time.
constexpr int kPatientMs = 60000;

// Finds a widget by type and object name at any depth. QVERIFY cannot be used here, since it
// expands to a plain return and this function returns a value; a wrong name therefore gives a
// warning in the log and a null pointer.
template<typename T>
T *child(QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Label text = buddy's object name, for every label with a buddy.
QStringList labelled(const QWidget &screen)
{
    QStringList result;
    for (const QLabel *label : screen.findChildren<QLabel *>()) {
        // Labels without a buddy, such as a title or a counter, are skipped; they have no field to
        // name.
        if (label->buddy())
            result << label->text() + u'=' + label->buddy()->objectName();
    }
    return result;
}

// The order is that of Qt's walk through the child objects, not the position on the screen.
QStringList buttonTexts(const QWidget &screen)
{
    QStringList texts;
    for (const QPushButton *button : screen.findChildren<QPushButton *>())
        texts << button->text();
    return texts;
}

// A failed QVERIFY leaves only this function: the test is marked as failed, but the calling test
// goes on with its next line.
void click(QWidget *screen, const QString &name)
{
    QPushButton *button = child<QPushButton>(screen, name);
    // QPushButton::click() does nothing on a disabled button, so without this check a wrongly
    // disabled button would show up only later, as a missing effect.
    QVERIFY(button && button->isEnabled());
    button->click();
}
} // namespace

class TestMessagingDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void smsAccountStartsANewRowAndMasksThePassword();
    void bulkSmsListsSendsAndCloses();
    void bulkSmsWithAnEmptyListSendsNothing();
    void closingStopsARunThatWaitsForTheGateway();
    void bulkMailChecksMoveTheCursor_data();
    void bulkMailChecksMoveTheCursor();
    void bulkMailListsAndHandsOver();

private:
    // Made anew by init() and dropped by cleanup(), so no test sees rows written by another one.
    std::unique_ptr<TestDatabase> m_db;
    // Lives as long as the test object, across all tests, which is why init() has to clear it.
    ScriptedDialogs m_dialogs;
};

// Qt Test calls this before each test function and before each data row of one.
void TestMessagingDialogs::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    // Member 2 is stored before member 1, so a list that shows Ali first has been sorted. Ece has
    // neither number nor address and must appear in neither list: three members, two recipients.
    QVERIFY(MessagingFixture::addMembers(*m_db,
                                         {{u"2"_s, u"Can"_s, u"Er"_s, u"0532 2"_s, u"can@x.com"_s},
                                          {u"1"_s, u"Ali"_s, u"Ak"_s, u"0532 1"_s, u"ali@x.com"_s},
                                          {u"3"_s, u"Ece"_s, u"Su"_s, QString(), QString()}}));
    m_dialogs.clear();
}

// Runs after the test's local variables are gone, so the screens using the connection are
// destroyed before the database.
void TestMessagingDialogs::cleanup()
{
    m_db.reset();
}

// The first screen is closed in its own block before the table is read, so the second one can get
// the stored row only from the database.
void TestMessagingDialogs::smsAccountStartsANewRowAndMasksThePassword()
{
    {
        SmsAccountDialog screen(m_db->db(), m_dialogs);
        QCOMPARE(screen.windowTitle(), u"Sms Hesabı Tanımlama"_s);
        // The strip carries the window title plus one trailing blank, and the comparison is exact.
        QCOMPARE(child<QLabel>(&screen, u"titleStrip"_s)->text(), u"Sms Hesabı Tanımlama "_s);
        const QStringList labels = labelled(screen);
        for (const QString &pair : {u"Kullanıcı Adı=userEdit"_s, u"Password=passwordEdit"_s,
                                    u"Bayi Kodu=dealerCodeEdit"_s, u"Sms Tipi=smsKindCombo"_s})
            QVERIFY2(labels.contains(pair), qPrintable(pair));
        // Buttons are compared as a whole list, so an added or reordered button fails here,
        // whereas the labels above are only searched for.
        QCOMPARE(buttonTexts(screen), (QStringList{u"İlk"_s, u"Önce"_s, u"Sonra"_s, u"Son"_s,
                                                   u"Yeni"_s, u"Kaydet"_s, u"Sil"_s, u"Çıkış"_s}));
        auto *password = child<QLineEdit>(&screen, u"passwordEdit"_s);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // An empty table opens on a new row numbered 1.
        QCOMPARE(screen.records().state(), RecordScreen::State::Insert);
        QCOMPARE(child<QLineEdit>(&screen, u"numberEdit"_s)->text(), u"1"_s);

        child<QLineEdit>(&screen, u"userEdit"_s)->setText(u"abc"_s);
        password->setText(u"gizli"_s);
        child<QLineEdit>(&screen, u"dealerCodeEdit"_s)->setText(u"12"_s);
        click(&screen, u"saveButton"_s);
        // Saving succeeds silently: no message box may have been asked for.
        QCOMPARE(m_dialogs.texts(), QStringList{});
    }
    // In SQL, joining text with NULL gives NULL, so COALESCE keeps the whole result readable when
    // ORGIN is not set. The expected last part "-" means the screen left that column NULL.
    QCOMPARE(
        m_db->scalar(
                u"SELECT KULLANICI || '|' || SIFRE || '|' || CLIENT || '|' || COALESCE(ORGIN, '-')"
                " FROM SMSCONNECT WHERE SIRA = 1"_s)
            .toString(),
        u"abc|gizli|12|-"_s);

    // With a row stored the screen opens on it; "Yeni" numbers the next one.
    SmsAccountDialog screen(m_db->db(), m_dialogs);
    QCOMPARE(screen.records().state(), RecordScreen::State::Browse);
    QCOMPARE(child<QLineEdit>(&screen, u"userEdit"_s)->text(), u"abc"_s);
    click(&screen, u"newButton"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"numberEdit"_s)->text(), u"2"_s);
}

void TestMessagingDialogs::bulkSmsListsSendsAndCloses()
{
    QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"abc"_s, u"gizli"_s, u"12"_s));
    GatewayServer server;
    BulkSmsDialog screen(m_db->db(), m_dialogs,
                         std::make_unique<SmsGateway>(SmsGateway::endpointFor(server.address()),
                                                      kPatientMs),
                         u"Velindo A.Ş."_s);
    QCOMPARE(screen.windowTitle(), u"Toplu Sms Atma İşlemi"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"senderEdit"_s)->text(), u"Velindo A.Ş."_s);
    const QStringList labels = labelled(screen);
    QVERIFY(labels.contains(u"Kimden=senderEdit"_s));
    QVERIFY(labels.contains(u"Mesaj=messageEdit"_s));
    for (const QString &caption : {u"Kapat"_s, u"Toplu Sms Gönder"_s, u"Tüm Üyeleri Ekle"_s,
                                   u"Tüm Üyeleri Sil"_s, u"Sms Metni Ekle"_s, u"Sms Metni Sil"_s})
        QVERIFY2(buttonTexts(screen).contains(caption), qPrintable(caption));

    // Opened, the list holds the two persons with a mobile number, in member number order.
    auto *grid = child<QTableView>(&screen, u"recipientGrid"_s);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Üye No"_s);
    QCOMPARE(model->index(0, 2).data().toString(), u"Ali"_s);
    QCOMPARE(model->index(1, 4).data().toString(), u"0532 2"_s);
    QCOMPARE(grid->currentIndex().row(), 0);

    // A click in the middle of the tick cell, not only on its small box, unticks the row.
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(model->index(0, 0)).center());
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(m_db->scalar(u"SELECT SMS FROM TEMPSMS WHERE SIRA = 1"_s).toString(), u"False"_s);
    child<QPlainTextEdit>(&screen, u"messageEdit"_s)->setPlainText(u"Yarın tatil"_s);
    QSignalSpy finished(&screen, &BulkSmsDialog::runFinished);
    click(&screen, u"sendButton"_s);
    QVERIFY(screen.isSending());
    QVERIFY(!child<QPushButton>(&screen, u"addAllButton"_s)->isEnabled());
    QVERIFY(finished.wait(120000));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().body,
             smsRequestBody({u"abc"_s, u"gizli"_s, u"12"_s}, u"Yarın tatil"_s, u"0532 2"_s));
    QCOMPARE(m_dialogs.texts(), QStringList{u"Mesaj Atma İşlemi başarı ile tamamlandı."_s});
    QCOMPARE(child<QLabel>(&screen, u"progressLabel"_s)->text(),
             u"Gönderilen: 1 / 1   Gönderilemeyen: 0"_s);
    QVERIFY(child<QPushButton>(&screen, u"addAllButton"_s)->isEnabled());

    click(&screen, u"clearTextButton"_s);
    QVERIFY(child<QPlainTextEdit>(&screen, u"messageEdit"_s)->toPlainText().isEmpty());
    // "Tüm Üyeleri Ekle" ticks everyone again.
    click(&screen, u"addAllButton"_s);
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// A run without recipients still ends normally: it reports its end and shows the closing message,
// but makes no request.
void TestMessagingDialogs::bulkSmsWithAnEmptyListSendsNothing()
{
    QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"abc"_s, u"gizli"_s, u"12"_s));
    GatewayServer server;
    BulkSmsDialog screen(m_db->db(), m_dialogs,
                         std::make_unique<SmsGateway>(SmsGateway::endpointFor(server.address()),
                                                      kPatientMs),
                         QString());
    click(&screen, u"removeAllButton"_s);
    QCOMPARE(child<QTableView>(&screen, u"recipientGrid"_s)->model()->rowCount(), 0);
    // Removing all members empties the TEMPSMS table as well as the view.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TEMPSMS"_s).toInt(), 0);
    QSignalSpy finished(&screen, &BulkSmsDialog::runFinished);
    click(&screen, u"sendButton"_s);
    // wait() counts only signals that arrive while it is waiting, so even an empty run has to
    // finish from the event loop and not inside the click.
    QVERIFY(finished.wait(120000));
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(m_dialogs.texts(), QStringList{u"Mesaj Atma İşlemi başarı ile tamamlandı."_s});
}

// Both recipients stay ticked and the server never answers, so the run hangs on its first request
// until the screen is closed.
void TestMessagingDialogs::closingStopsARunThatWaitsForTheGateway()
{
    QVERIFY(MessagingFixture::addAccount(*m_db, 1, u"abc"_s, u"gizli"_s, u"12"_s));
    GatewayServer server(GatewayServer::Behaviour::Silent);
    BulkSmsDialog screen(m_db->db(), m_dialogs,
                         std::make_unique<SmsGateway>(SmsGateway::endpointFor(server.address()),
                                                      kPatientMs),
                         QString());
    // Without this the check for a hidden screen further down would hold even if closing did
    // nothing.
    screen.show();
    click(&screen, u"sendButton"_s);
    // The first request is with the gateway, which keeps it unanswered.
    QTRY_COMPARE(server.requests().size(), 1);
    QVERIFY(screen.isSending());
    // The request under way counts neither as sent nor as failed: 0 of 2, 0 failed.
    QCOMPARE(child<QLabel>(&screen, u"progressLabel"_s)->text(),
             u"Gönderilen: 0 / 2   Gönderilemeyen: 0"_s);
    click(&screen, u"closeButton"_s);
    QVERIFY(!screen.isVisible());
    // The run may end slightly after the click. The default QTRY limit of five seconds is far
    // below kPatientMs, so it must be the closing that ends the run, not the gateway's time limit.
    QTRY_VERIFY(!screen.isSending());
    // Still one request: the second recipient is not tried after closing.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(m_dialogs.texts(), QStringList{}); // closed: no closing message
}

// The rows fix the order of the checks: sender, then recipients, then subject. In each of the
// first two rows the later fields are wrong too, yet only the first message is expected.
void TestMessagingDialogs::bulkMailChecksMoveTheCursor_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("clearList");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A single blank counts as no address.
    QTest::newRow("sender") << u" "_s << true << QString()
                            << u"Gönderenin Mail Adresi Girilmeli !..."_s << u"senderEdit"_s;
    QTest::newRow("recipients") << u"k@x.com"_s << true << QString()
                                << u"E-Postanın Kime Gideceği Girilmeli !..."_s
                                << u"recipientList"_s;
    QTest::newRow("subject") << u"k@x.com"_s << false << u" "_s
                             << u"E-Postanın Konusu Girilmeli !..."_s << u"subjectEdit"_s;
}

void TestMessagingDialogs::bulkMailChecksMoveTheCursor()
{
    QFETCH(QString, sender);
    QFETCH(bool, clearList);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    StandInMailProgram mailProgram;
    BulkMailDialog screen(m_db->db(), m_dialogs, u"kurum@x.com"_s);
    screen.show();
    // A widget becomes QApplication::focusWidget() only in an active window, so the focus check
    // below needs this.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    child<QLineEdit>(&screen, u"senderEdit"_s)->setText(sender);
    child<QLineEdit>(&screen, u"subjectEdit"_s)->setText(subject);
    if (clearList)
        click(&screen, u"removeAllButton"_s);
    QSignalSpy handedOver(&screen, &BulkMailDialog::mailHandedOver);
    click(&screen, u"sendButton"_s);
    // Exactly one message: the checks stop at the first one that fails.
    QCOMPARE(m_dialogs.texts(), QStringList{message});
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Critical);
    // Retried because the focus may move only after the click has returned. The null test comes
    // first, as no widget may have the focus in between.
    QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == focus,
                 qPrintable(focus));
    QCOMPARE(handedOver.size(), 0);
    QVERIFY(!mailProgram.wasStarted());
}

// Builds up recipients, attachments and text step by step, then compares the complete command line
// of the mail program.
void TestMessagingDialogs::bulkMailListsAndHandsOver()
{
    StandInMailProgram mailProgram;
    BulkMailDialog screen(m_db->db(), m_dialogs, u"kurum@x.com"_s);
    QCOMPARE(screen.windowTitle(), u"Toplu Mail Gönderme İşlemi"_s);
    QCOMPARE(child<QLabel>(&screen, u"titleStrip"_s)->text(), u"Toplu Mail Gönderme İşlemi "_s);
    const QStringList labels = labelled(screen);
    for (const QString &pair :
         {u"Kimden=senderEdit"_s, u"Konu=subjectEdit"_s, u"Dosya Ekle=attachmentList"_s,
          u"Kime=recipientList"_s, u"Mesaj=bodyEdit"_s})
        QVERIFY2(labels.contains(pair), qPrintable(pair));
    QCOMPARE(child<QLineEdit>(&screen, u"senderEdit"_s)->text(), u"kurum@x.com"_s);
    auto *list = child<QListWidget>(&screen, u"recipientList"_s);
    auto *count = child<QLabel>(&screen, u"countLabel"_s);
    QCOMPARE(list->count(), 2);
    // Entries in the list end with a semicolon; the mailto address at the end has semicolons only
    // between addresses.
    QCOMPARE(list->item(0)->text(), u"ali@x.com;"_s);
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QCOMPARE(count->text(), u"Toplam : ( 2 )"_s);

    // Each confirmed "Üye Ekle" adds one entry; a cancelled one nothing.
    m_dialogs.answerInput(u"yeni@x.com"_s);
    m_dialogs.answerInput(std::nullopt);
    click(&screen, u"addMemberButton"_s);
    click(&screen, u"addMemberButton"_s);
    QCOMPARE(list->count(), 3);
    QCOMPARE(count->text(), u"Toplam : ( 3 )"_s);
    QCOMPARE(m_dialogs.shown().first().title, u"Elektronik Posta Ekleme"_s);
    QCOMPARE(m_dialogs.shown().first().text, u"Eklemek İstediğiniz Posta Adresini Giriniz:"_s);
    // An unticked entry is addressed all the same.
    list->item(1)->setCheckState(Qt::Unchecked);

    // The picker set below returns these paths in place of a file dialog, which would block the
    // test.
    QStringList files{u"/tmp/bir.pdf"_s, u"/tmp/iki.txt"_s, u"/tmp/üç.png"_s};
    screen.setFilePicker([&](QWidget *) { return files; });
    auto *removeFile = child<QPushButton>(&screen, u"removeFileButton"_s);
    QVERIFY(!removeFile->isEnabled());
    click(&screen, u"addFileButton"_s);
    QVERIFY(removeFile->isEnabled());
    auto *attachments = child<QListWidget>(&screen, u"attachmentList"_s);
    // Row 1 is iki.txt, counted from 0, so bir.pdf and üç.png remain and appear in the arguments
    // in that order.
    attachments->setCurrentRow(1);
    click(&screen, u"removeFileButton"_s);
    QCOMPARE(attachments->count(), 2);

    child<QLineEdit>(&screen, u"subjectEdit"_s)->setText(u"Duyuru"_s);
    child<QPlainTextEdit>(&screen, u"bodyEdit"_s)->setPlainText(u"Merhaba\nyarın"_s);
    QSignalSpy handedOver(&screen, &BulkMailDialog::mailHandedOver);
    click(&screen, u"sendButton"_s);
    // No wait is needed: the hand-over signal has been emitted by the time the click returns.
    QCOMPARE(handedOver.size(), 1);
    QCOMPARE(mailProgram.arguments(),
             (QStringList{u"--utf8"_s, u"--subject"_s, u"Duyuru"_s, u"--body"_s,
                          u"Merhaba\nyarın"_s, u"--attach"_s, u"/tmp/bir.pdf"_s, u"--attach"_s,
                          u"/tmp/üç.png"_s, u"mailto:ali@x.com;can@x.com;yeni@x.com"_s}));
    // The two input boxes only: nothing is said afterwards.
    QCOMPARE(m_dialogs.texts().size(), 2);

    // "Tüm Üyeleri Sil" empties the list; the count keeps its last text.
    click(&screen, u"removeAllButton"_s);
    QCOMPARE(list->count(), 0);
    QCOMPARE(count->text(), u"Toplam : ( 3 )"_s);
}

// Widgets need a QApplication, which this macro creates. The .moc include below it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMessagingDialogs)
#include "tst_messagingdialogs.moc"
