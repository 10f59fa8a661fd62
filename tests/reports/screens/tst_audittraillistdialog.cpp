/*
 * Runs the list dialog against a scratch database, once for each start date in the data table. Two
 * records are committed first, one on 4 March and one on 5 March 2026, and the clock stands at
 * noon on the 5th. The end date stays at the clock's day, so the start date alone decides the
 * outcome. The finished report goes to a callback that collects it, which lets the test count its
 * rows.
 */
#include "AuditTrail.h"
#include "AuditTrailListDialog.h"
#include "DataModule.h"
#include "FixedClock.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAuditTrailListDialog : public QObject
{
    Q_OBJECT
private slots:
    void listOfTheChosenDays_data();
    void listOfTheChosenDays();
};

void TestAuditTrailListDialog::listOfTheChosenDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("rows"); // -1: refused with a message
    // With the end fixed at 5 March, a start on the 5th covers one record and a start on the 4th
    // covers both. A start on the 6th leaves a range that must be refused.
    QTest::newRow("today") << QDate(2026, 3, 5) << 1;
    QTest::newRow("since yesterday") << QDate(2026, 3, 4) << 2;
    QTest::newRow("start after the end") << QDate(2026, 3, 6) << -1;
}

void TestAuditTrailListDialog::listOfTheChosenDays()
{
    QFETCH(QDate, from);
    QFETCH(int, rows);
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'VELİNDO')"_s));
    DataModule dm(db.settings());
    QVERIFY(dm.open(nullptr));
    dm.session().activeInstitutionCode = u"1"_s;
    for (const QDate day : {QDate(2026, 3, 4), QDate(2026, 3, 5)}) {
        UnitOfWork work(dm.database());
        QVERIFY(AuditTrail::record(work, {u"ayse"_s, QDateTime(day, QTime(9, 0)), u"Satır Sil"_s,
                                          u"SIRAKOD = 1"_s, QString()}));
        // The records have to be committed before the dialog is asked for its report, as it reads
        // what the database holds.
        QVERIFY(work.commit());
    }
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    QList<PreparedReport> shown;
    AuditTrailListDialog dialog(dm, dialogs, clock, nullptr,
                                [&](const PreparedReport &report) { shown << report; });
    QCOMPARE(dialog.windowTitle(), u"Değişiklik Kaydı Listesi"_s);
    auto *fromEdit = dialog.findChild<QDateEdit *>(u"fromDateEdit"_s);
    auto *toEdit = dialog.findChild<QDateEdit *>(u"toDateEdit"_s);
    QCOMPARE(toEdit->date(), clock.today());
    // Each date has its label as buddy, so a screen reader names it.
    QStringList labelled;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label->buddy() == fromEdit || label->buddy() == toEdit)
            labelled << label->text();
    QCOMPARE(labelled, (QStringList{u"Başlangıç Tarihi"_s, u"Bitiş Tarihi"_s}));

    fromEdit->setDate(from);
    dialog.findChild<QPushButton *>(u"reportButton"_s)->click();
    if (rows < 0) {
        QCOMPARE(dialogs.texts(), QStringList{u"Başlangıç tarihi bitiş tarihinden sonra olamaz."_s});
        QVERIFY(shown.isEmpty());
        // A QDialog's result is 0 until it is accepted, so this shows that the refusal did not
        // close the screen as a success.
        QCOMPARE(dialog.result(), 0);
        return;
    }
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().rowCount, rows);
    QVERIFY(shown.first().heading.contains(u"DEĞİŞİKLİK KAYDI LİSTESİ"_s));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestAuditTrailListDialog)
#include "tst_audittraillistdialog.moc"
