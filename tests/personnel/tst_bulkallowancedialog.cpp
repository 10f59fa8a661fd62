#include "BulkAllowanceDialog.h"
#include "PersonnelFixture.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

class TestBulkAllowanceDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlIsNamed();
    void pickListsAndEnter();
    void grantsWhileTheWindowAnswers();
    void badInputKeepsTheScreenOpen_data();
    void badInputKeepsTheScreenOpen();
    void failureWhileWritingSaysHowFarItGot();
    void closeWritesNothing();

private:
    int allowanceRows() { return m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS"_s).toInt(); }
    // A missing control is logged by name before null is returned, so the log tells which name no
    // longer fits the window.
    template<typename T>
    T *child(QWidget *parent, const QString &name)
    {
        T *found = parent->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    void fill(BulkAllowanceDialog &dialog, const QString &from, const QString &to,
              const QString &account);

    // Replaced for each test. The recorder below lives as long as the test object, so its messages
    // have to be cleared by hand in init.
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
};

void TestBulkAllowanceDialog::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QVERIFY(PersonnelFixture::addStaff(*m_db));
    // The names share the same SIRA and are inserted out of alphabetical order, so the pick lists
    // show which order they use: companies come back sorted by name, groups as inserted.
    for (const QString &name : {u"Velindo"_s, u"Çelik İş"_s, u"Avcı"_s})
        QVERIFY(m_db->exec(u"INSERT INTO SIRKETTANIM (SIRA, ADI) VALUES (1, ?)"_s, {name}));
    for (const QString &name : {u"B Grubu"_s, u"A Grubu"_s})
        QVERIFY(m_db->exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, ?)"_s, {name}));
    m_dialogs.clear();
}

void TestBulkAllowanceDialog::cleanup()
{
    m_db.reset();
}

void TestBulkAllowanceDialog::fill(BulkAllowanceDialog &dialog, const QString &from,
                                   const QString &to, const QString &account)
{
    child<QLineEdit>(&dialog, u"fromDateEdit"_s)->setText(from);
    child<QLineEdit>(&dialog, u"toDateEdit"_s)->setText(to);
    auto *accounts = child<QComboBox>(&dialog, u"accountCombo"_s);
    // A name that is not in the list gives index -1, which leaves the combo box with nothing
    // chosen.
    accounts->setCurrentIndex(accounts->findText(account));
}

void TestBulkAllowanceDialog::everyControlIsNamed()
{
    BulkAllowanceDialog dialog(m_db->db(), m_dialogs);
    QCOMPARE(dialog.windowTitle(), u"Toplu Tuvalet Hakkı Ver"_s);
    const QList<std::pair<QString, QString>> inputs{
        {u"Tarihinden"_s, u"fromDateEdit"_s},     {u"Tarihine"_s, u"toDateEdit"_s},
        {u"Personel No"_s, u"firstCardNoEdit"_s}, {u"Hesap Adı"_s, u"accountCombo"_s},
        {u"Şirketi"_s, u"companyCombo"_s},        {u"Departman"_s, u"departmentCombo"_s},
        {u"Bölüm"_s, u"sectionCombo"_s},          {u"Grubu"_s, u"groupCombo"_s},
        {u"Miktar"_s, u"amountSpin"_s},
    };
    QStringList labelled;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        // A label's buddy is the control its text stands for. Joining both as "Miktar=amountSpin"
        // lets one lookup prove that the right text belongs to the right control.
        if (label->buddy())
            labelled << label->text() + u'=' + label->buddy()->objectName();
    }
    for (const auto &[text, name] : inputs)
        QVERIFY2(labelled.contains(text + u'=' + name), qPrintable(text));
    // One label serves two card number fields and can have just one of them as its buddy, so the
    // second needs an accessible name that tells it apart.
    QCOMPARE(child<QLineEdit>(&dialog, u"firstCardNoEdit"_s)->accessibleName(), u"Personel No"_s);
    QCOMPARE(child<QLineEdit>(&dialog, u"lastCardNoEdit"_s)->accessibleName(),
             u"Personel No (bitiş)"_s);
    for (const QString &caption : {u"İşlemi Başlat"_s, u"Kapat"_s}) {
        int found = 0;
        // Adds 1 per matching button; exactly one is wanted, so a doubled caption fails as well as
        // a missing one.
        for (const QPushButton *button : dialog.findChildren<QPushButton *>())
            found += button->text() == caption;
        QVERIFY2(found == 1, qPrintable(caption));
    }
}

void TestBulkAllowanceDialog::pickListsAndEnter()
{
    BulkAllowanceDialog dialog(m_db->db(), m_dialogs);
    const auto items = [&](const QString &name) {
        auto *box = child<QComboBox>(&dialog, name);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        // The header text is tacked on to the items so that one comparison covers both.
        return texts << box->model()->headerData(0, Qt::Horizontal).toString();
    };
    // An empty entry first (not chosen), then the names; the list's caption last.
    QCOMPARE(items(u"accountCombo"_s),
             (QStringList{QString(), u"Sabah"_s, u"Öğle"_s, u"Öğün Adı"_s}));
    // Ç stands between A and V as in the Turkish alphabet. By code point it would come after V, so
    // a plain sort would fail here.
    QCOMPARE(items(u"companyCombo"_s),
             (QStringList{QString(), u"Avcı"_s, u"Çelik İş"_s, u"Velindo"_s, u"Şirket Adı"_s}));
    QCOMPARE(items(u"groupCombo"_s),
             (QStringList{QString(), u"B Grubu"_s, u"A Grubu"_s, u"Grup Adı"_s}));
    QCOMPARE(items(u"sectionCombo"_s), (QStringList{QString(), u"Bölüm Adı"_s}));
    QCOMPARE(child<QSpinBox>(&dialog, u"amountSpin"_s)->value(), 1);
    QVERIFY(child<QLineEdit>(&dialog, u"fromDateEdit"_s)->text().isEmpty());

    dialog.show();
    // Keyboard focus is given to widgets of the active window, so the focus check further down has
    // to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *from = child<QLineEdit>(&dialog, u"fromDateEdit"_s);
    from->setFocus();
    // Return must move on to the next field; were it to press a button instead, the focus would
    // not arrive there.
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&dialog, u"toDateEdit"_s));
    QVERIFY(dialog.isVisible());
}

void TestBulkAllowanceDialog::grantsWhileTheWindowAnswers()
{
    BulkAllowanceDialog dialog(m_db->db(), m_dialogs);
    dialog.show();
    fill(dialog, u"01.03.2024"_s, u"31.03.2024"_s, u"Öğle"_s);
    auto *company = child<QComboBox>(&dialog, u"companyCombo"_s);
    company->setCurrentIndex(company->findText(u"Velindo"_s));
    child<QSpinBox>(&dialog, u"amountSpin"_s)->setValue(3);
    auto *start = child<QPushButton>(&dialog, u"startButton"_s);
    auto *progress = child<QProgressBar>(&dialog, u"progressBar"_s);
    // The window answers while the rows are written, with the bar up and nothing to change.
    int ticksWhileWriting = 0;
    // Combined with && on each tick, so a single bad moment during the writing keeps it false to
    // the end.
    bool heldWhileWriting = true;
    QTimer during;
    // An interval of 0 fires whenever the event loop gets a turn, so ticks while writing prove
    // that the window handles events between rows.
    during.setInterval(0);
    connect(&during, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isWriting())
            return;
        ++ticksWhileWriting;
        // The maximum is 2 because the company filter leaves two persons, 3 and 4, as the final
        // query shows.
        heldWhileWriting = heldWhileWriting && progress->isVisible() && progress->maximum() == 2
                           && !start->isEnabled()
                           && !child<QPushButton>(&dialog, u"closeButton"_s)->isEnabled()
                           && !company->isEnabled();
        // Closing in the middle of the writing has to be refused; the window must still be visible
        // right after.
        dialog.reject();
        heldWhileWriting = heldWhileWriting && dialog.isVisible();
    });
    during.start();
    start->click();
    during.stop();
    // Without this check the test would also pass if the timer had never fired during the writing,
    // since the flag starts out true.
    QVERIFY(ticksWhileWriting > 0);
    QVERIFY(heldWhileWriting);
    QVERIFY(!dialog.isWriting());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(progress->value(), 2);
    QCOMPARE(m_dialogs.texts(),
             QStringList{u"2 personele hak verildi.\r0 personelde aynı hak zaten vardı; ona ikinci"
                         " kez verilmedi."_s});
    // Folds the rows into one string of person, amount and start time. The 12:00 is the start of
    // the chosen account, which shows that its window was copied into the rows.
    QCOMPARE(m_db->scalar(u"SELECT LIST(KARTID || '/' || MIKTAR || '/' || BASSAAT, ' ') FROM"
                          " (SELECT KARTID, MIKTAR, BASSAAT FROM HAKEDIS ORDER BY KARTID)"_s)
                 .toString(),
             u"3/3/12:00:00.0000 4/3/12:00:00.0000"_s);
}

void TestBulkAllowanceDialog::badInputKeepsTheScreenOpen_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("firstNo");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing filled")
        << QString() << QString() << QString() << u"Lütfen tarih ve öğün alanını boş geçmeyiniz."_s;
    QTest::newRow("date typed wrongly") << u"32.03.2024"_s << QString() << u"Sabah"_s
                                        << u"\"Tarihinden\" alanındaki tarih geçersiz"_s;
    // The test fills the second card number with 40, so here the range has both ends and the first
    // one gets checked. In the two rows above, the first end is blank.
    QTest::newRow("Personel No not a number") << u"01.03.2024"_s << u"on"_s << u"Sabah"_s
                                              << u"\"Personel No\" alanına bir tam sayı yazınız"_s;
}

void TestBulkAllowanceDialog::badInputKeepsTheScreenOpen()
{
    QFETCH(QString, from);
    QFETCH(QString, firstNo);
    QFETCH(QString, account);
    QFETCH(QString, message);
    BulkAllowanceDialog dialog(m_db->db(), m_dialogs);
    dialog.show();
    fill(dialog, from, u"31.03.2024"_s, account);
    child<QLineEdit>(&dialog, u"firstCardNoEdit"_s)->setText(firstNo);
    child<QLineEdit>(&dialog, u"lastCardNoEdit"_s)->setText(u"40"_s);
    // Listens for the window finishing in whatever way; it must stay empty, since the user is to
    // correct the input and try again.
    QSignalSpy finished(&dialog, &QDialog::finished);
    child<QPushButton>(&dialog, u"startButton"_s)->click();
    // Gives work that was queued by the click a chance to run, so that a late message, closing or
    // row would be caught below.
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Warning);
    QVERIFY2(m_dialogs.shown().first().text.startsWith(message),
             qPrintable(m_dialogs.shown().first().text));
    QVERIFY(!dialog.isWriting());
    QVERIFY(finished.isEmpty());
    QVERIFY(child<QPushButton>(&dialog, u"startButton"_s)->isEnabled());
    QCOMPARE(child<QLineEdit>(&dialog, u"firstCardNoEdit"_s)->text(), firstNo);
    QCOMPARE(allowanceRows(), 0);
}

void TestBulkAllowanceDialog::failureWhileWritingSaysHowFarItGot()
{
    BulkAllowanceDialog dialog(m_db->db(), m_dialogs);
    dialog.show();
    fill(dialog, u"01.03.2024"_s, u"31.03.2024"_s, u"Sabah"_s);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The account goes away after the check, before the first row is written.
    bool deleted = false;
    // Queued before the click, so it runs the first time the window handles events while writing.
    // The message expected below, 0 of 5, depends on that happening before the first row.
    QTimer::singleShot(0, &dialog, [&] {
        deleted = dialog.isWriting()
                  && m_db->exec(u"DELETE FROM OGUNTANIM WHERE OGUNADI = 'Sabah'"_s);
    });
    child<QPushButton>(&dialog, u"startButton"_s)->click();
    // Proves that the timer hit the writing phase and the delete went through; otherwise the
    // failure below would have another cause.
    QVERIFY(deleted);
    QVERIFY(!dialog.isWriting());
    QCOMPARE(m_dialogs.texts(),
             QStringList{u"5 personelden 0 personele hak verildi; işlem durduruldu.\r\"Sabah\""
                         " adında bir hesap tanımı bulunamadı; hak verilmedi."_s});
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Critical);
    QVERIFY(finished.isEmpty());
    // The controls must come back to life after a failure, because the window stays open for
    // another attempt.
    QVERIFY(child<QPushButton>(&dialog, u"closeButton"_s)->isEnabled());
    QVERIFY(child<QComboBox>(&dialog, u"accountCombo"_s)->isEnabled());
    QCOMPARE(allowanceRows(), 0);
}

void TestBulkAllowanceDialog::closeWritesNothing()
{
    BulkAllowanceDialog dialog(m_db->db(), m_dialogs);
    dialog.show();
    fill(dialog, u"01.03.2024"_s, u"31.03.2024"_s, u"Sabah"_s);
    child<QPushButton>(&dialog, u"closeButton"_s)->click();
    // The window is shown but not run with exec, so the result is read from the dialog itself.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(allowanceRows(), 0);
}

// Widgets need a full QApplication, unlike the tests that work on the grant alone.
QTEST_MAIN(TestBulkAllowanceDialog)
#include "tst_bulkallowancedialog.moc"
