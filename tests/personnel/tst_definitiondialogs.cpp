/*
 * Tests the screens on which accounts, companies, departments, sections and groups are defined.
 * They open on a fresh database with one stored account and one stored group, and are driven
 * through named editors, command buttons and the list, while messages land in a recorder instead
 * of a blocking box. Checks compare three places that must agree: the text in the editors, the
 * cells of the list and the values in the tables. The naming test is the one that runs over all
 * five screens; the others use the account or the group screen, whichever has the behaviour in
 * question.
 */
#include "AccountDefinitionDialog.h"
#include "DefinitionDialog.h"
#include "PersonnelFixture.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using Kind = DefinitionLists::DefinitionKind;

// Needed because the kind travels as a test data column.
Q_DECLARE_METATYPE(DefinitionLists::DefinitionKind)

namespace {
// The screen of a row of a data table: an account screen when `account`, else one of `kind`.
std::unique_ptr<QDialog> screenOf(bool account, Kind kind, TestDatabase &db, Dialogs &dialogs)
{
    // For an account the kind is ignored, so a data row may pass whatever value it likes there.
    if (account)
        return std::make_unique<AccountDefinitionDialog>(db.db(), dialogs);
    return std::make_unique<DefinitionDialog>(kind, db.db(), dialogs);
}

QStringList buttonCaptions(const QWidget &screen)
{
    // Sorts by x, since findChildren follows the object tree and not the layout. The positions are
    // relative to the parent and settled by the layout, so the screen must be shown first and the
    // buttons must share one parent.
    QList<QPushButton *> buttons = screen.findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
    QStringList captions;
    for (const QPushButton *button : buttons)
        captions.append(button->text());
    return captions;
}

// The command bar's buttons as a screen reader reads them, and as Tab walks them.
std::pair<QStringList, QStringList> readingAndTabOrder(QWidget *bar)
{
    QStringList reading;
    // If the bar has no accessible interface, the reading list stays empty and the comparison with
    // the expected captions fails.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(bar);
    for (int i = 0; face && i < face->childCount(); ++i) {
        if (face->child(i)->role() == QAccessible::Button)
            reading.append(face->child(i)->text(QAccessible::Name));
    }
    QStringList tab;
    QList<QPushButton *> buttons = bar->findChildren<QPushButton *>();
    QWidget *first = buttons.isEmpty() ? nullptr : buttons.constFirst();
    // The focus chain is a ring through the whole window, so the walk ends when it is about to
    // return to its first button. The size limit is a second stop: it lets one caption too many
    // in, which then shows up as a mismatch.
    for (QWidget *w = first; w && tab.size() <= buttons.size(); w = w->nextInFocusChain()) {
        // Widgets outside the bar are part of the same ring and are passed over.
        if (auto *button = qobject_cast<QPushButton *>(w); button && button->parent() == bar)
            tab.append(button->text());
        if (w->nextInFocusChain() == first)
            break;
    }
    return {reading, tab};
}

QStringList headers(const QTableView *view)
{
    QStringList result;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        result.append(view->model()->headerData(i, Qt::Horizontal).toString());
    return result;
}

// Reads the display text, so the formatting done for the user is checked and not the raw value.
QString cell(const QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}
} // namespace

class TestDefinitionDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void pricesAndTimesAreShownInTheirFormat();
    void badTypingKeepsTheTypedRow_data();
    void badTypingKeepsTheTypedRow();
    void enterMovesOnAndExitDropsTheNewRow();
    void pickingARowLeavesTheUntypedNewRow();
    void updateCarriesWhatTheEditorsHold();

private:
    template<typename T>
    T *child(QWidget *parent, const QString &name)
    {
        T *found = parent->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }

    // Made anew before each test and dropped in cleanup; a screen is a local of its test and so is
    // gone before its database.
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
};

void TestDefinitionDialogs::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    // The values are picked for their formatting: an end time with seconds and one without, a
    // price that needs a thousands separator, a negative one and a zero.
    QVERIFY(m_db->exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, "
                       "TUTAR2) VALUES (1, 'Sabah', '08:00', '12:00:30', 1234.5, -3, 0)"_s));
    QVERIFY(m_db->exec(u"INSERT INTO GRUPTANIM (SIRA, GRUPAD) VALUES (1, 'A Grubu')"_s));
    m_dialogs.clear();
}

void TestDefinitionDialogs::cleanup()
{
    m_db.reset();
}

void TestDefinitionDialogs::everyControlIsNamed_data()
{
    QTest::addColumn<bool>("account");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("listHeaders");

    const QStringList bar{u"İlk"_s,  u"Önce"_s,   u"Sonra"_s, u"Son"_s,
                          u"Yeni"_s, u"Kaydet"_s, u"Sil"_s,   u"Çıkış"_s};
    QStringList accountBar = bar;
    // Index 7 is the place of Çıkış, so Güncelle slips in between Sil and Çıkış. It is expected on
    // the account screen alone.
    accountBar.insert(7, u"Güncelle"_s);
    // The company kind is a mere filler here, because the first column selects the account screen.
    QTest::newRow("account") << true << Kind::Company << u"Hesap Tipi Tanım"_s
                             << QStringList{u"Adı=nameEdit"_s,
                                            u"Başlama=startEdit"_s,
                                            u"Bitiş=endEdit"_s,
                                            u"Birinci Geçiş Fiyatı=firstPriceEdit"_s,
                                            u"İkinci Geçiş Fiyatı=secondPriceEdit"_s,
                                            u"Üçüncü Geçiş Fiyatı=thirdPriceEdit"_s}
                             << accountBar
                             << QStringList{u"Sıra no"_s,
                                            u"Hesap Tipi Tanım"_s,
                                            u"Başlama"_s,
                                            u"Bitiş"_s,
                                            u"Birinci Geçiş Fiyatı"_s,
                                            u"İkinci Geçiş Fiyatı"_s,
                                            u"Üçüncü Geçiş Fiyatı"_s};
    const QStringList labels{u"Adı=nameEdit"_s, u"Açıklama=noteEdit"_s};
    // The window title and the list header differ from kind to kind, while labels and buttons are
    // common to these four.
    const QList<std::tuple<const char *, Kind, QString, QString>>
        kinds{{"company", Kind::Company, u"Şirket Tanım"_s, u"Şirket Adı"_s},
              {"department", Kind::Department, u"Departman Tanım"_s, u"Departman Tanım"_s},
              {"section", Kind::Section, u"Bölüm Tanımı"_s, u"Bölüm Adı"_s},
              {"group", Kind::Group, u"Grup Tanım"_s, u"Grup Adı"_s}};
    for (const auto &[name, kind, caption, header] : kinds)
        QTest::newRow(name) << false << kind << caption << labels << bar
                            << QStringList{u"Sıra no"_s, header, u"Açıklama"_s};
}

void TestDefinitionDialogs::everyControlIsNamed()
{
    QFETCH(bool, account);
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, listHeaders);
    const std::unique_ptr<QDialog> screen = screenOf(account, kind, *m_db, m_dialogs);
    // Shown first so that the layout gives the buttons the positions by which they are sorted
    // below.
    screen->show();
    QCOMPARE(screen->windowTitle(), caption);
    QStringList labelled;
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        if (label->buddy())
            labelled << label->text() + u'=' + label->buddy()->objectName();
    }
    for (const QString &pair : labels)
        QVERIFY2(labelled.contains(pair), qPrintable(pair));
    // The number has no entry among the label pairs, so its accessible name is checked directly.
    // It is given by the screen and must not be typed over.
    QCOMPARE(child<QLineEdit>(screen.get(), u"numberEdit"_s)->accessibleName(), u"Sıra no"_s);
    QVERIFY(child<QLineEdit>(screen.get(), u"numberEdit"_s)->isReadOnly());
    QCOMPARE(buttonCaptions(*screen), buttons);
    const auto [reading, tab] = readingAndTabOrder(
        child<QWidget>(screen.get(), u"recordCommandBar"_s));
    // What is seen from left to right, what a screen reader reads and what Tab visits have to be
    // the same sequence.
    QCOMPARE(reading, buttons);
    QCOMPARE(tab, buttons);
    auto *list = screen->findChild<QTableView *>();
    QVERIFY(list);
    QVERIFY(!list->accessibleName().isEmpty());
    QCOMPARE(headers(list), listHeaders);
    if (!account) {
        const QString title = DefinitionLists::info(kind).title;
        QCOMPARE(child<QLabel>(screen.get(), u"titleStrip"_s)->text(), title);
    }
    // Merely opening a screen must not raise a message.
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDefinitionDialogs::pricesAndTimesAreShownInTheirFormat()
{
    AccountDefinitionDialog screen(m_db->db(), m_dialogs);
    QCOMPARE(child<QLineEdit>(&screen, u"numberEdit"_s)->text(), u"1"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"nameEdit"_s)->text(), u"Sabah"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"startEdit"_s)->text(), u"08:00"_s);
    // Seconds appear when they are not zero: 12:00:30 keeps them, while 08:00 is shown without.
    QCOMPARE(child<QLineEdit>(&screen, u"endEdit"_s)->text(), u"12:00:30"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"firstPriceEdit"_s)->text(), u"1.234,50"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"secondPriceEdit"_s)->text(), u"-3,00"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"thirdPriceEdit"_s)->text(), u"0,00"_s);
    auto *list = child<QTableView>(&screen, u"accountList"_s);
    // Columns follow the list headers: 0 is the number, 1 the name, 2 and 3 the times, 4 to 6 the
    // prices.
    QCOMPARE(cell(list, 0, 2), u"08:00"_s);
    QCOMPARE(cell(list, 0, 4), u"1.234,50"_s);
    QCOMPARE(cell(list, 0, 5), u"-3,00"_s);

    // Shown and saved again unchanged, the stored values stay as they are.
    child<QPushButton>(&screen, u"saveButton"_s)->click();
    QCOMPARE(screen.records().state(), RecordScreen::State::Browse);
    // Saving goes through the text in the editors. Had the display dropped the seconds, this would
    // now be 12:00:00.
    QCOMPARE(m_db->scalar(u"SELECT BITIS FROM OGUNTANIM"_s).toTime(), QTime(12, 0, 30));

    // A price typed in Turkish style is stored as its amount.
    child<QLineEdit>(&screen, u"secondPriceEdit"_s)->setText(u"2.500,75"_s);
    child<QPushButton>(&screen, u"saveButton"_s)->click();
    QCOMPARE(m_db->scalar(u"SELECT TUTAR1 FROM OGUNTANIM"_s).toDouble(), 2500.75);
    // The list must show the new price at once, without the screen being opened again.
    QCOMPARE(cell(list, 0, 5), u"2.500,75"_s);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDefinitionDialogs::badTypingKeepsTheTypedRow_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Shaped like a time but out of range, whereas the next row is not a time at all; both must
    // give the same kind of message, naming the field concerned.
    QTest::newRow("hour 25") << u"startEdit"_s << u"25:00"_s
                             << u"Başlama için geçerli bir saat giriniz (ss:dd)."_s;
    QTest::newRow("letters for a time")
        << u"endEdit"_s << u"öğlen"_s << u"Bitiş için geçerli bir saat giriniz (ss:dd)."_s;
    QTest::newRow("letters for a price")
        << u"thirdPriceEdit"_s << u"on lira"_s
        << u"Üçüncü Geçiş Fiyatı için geçerli bir tutar giriniz (örnek: 1.250,50)."_s;
}

void TestDefinitionDialogs::badTypingKeepsTheTypedRow()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Joins four columns into one string to compare the stored row at a glance. The row from init
    // fills all four; a single NULL would turn the whole string into NULL and hide a change.
    const QString before = m_db->scalar(u"SELECT OGUNADI || BASLAMA || BITIS || TUTAR2 FROM "
                                        "OGUNTANIM"_s)
                               .toString();
    AccountDefinitionDialog screen(m_db->db(), m_dialogs);
    child<QPushButton>(&screen, u"newButton"_s)->click();
    child<QLineEdit>(&screen, u"nameEdit"_s)->setText(u"Gece"_s);
    child<QLineEdit>(&screen, editor)->setText(typed);
    // Moving to the first record has to check the typed row just as saving and updating do, or
    // leaving it would lose the typing without a word.
    for (const QString &command : {u"saveButton"_s, u"updateButton"_s, u"firstButton"_s}) {
        // Cleared per command, so that exactly one message is expected from each click.
        m_dialogs.clear();
        child<QPushButton>(&screen, command)->click();
        QCOMPARE(m_dialogs.texts(), QStringList{message});
        QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Warning);
    }
    // After three refusals the new row is still being typed: both texts are in their editors and
    // nothing has reached the table.
    QCOMPARE(screen.records().state(), RecordScreen::State::Insert);
    QCOMPARE(child<QLineEdit>(&screen, u"nameEdit"_s)->text(), u"Gece"_s);
    QCOMPARE(child<QLineEdit>(&screen, editor)->text(), typed);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM OGUNTANIM"_s).toInt(), 1);
    QCOMPARE(m_db->scalar(u"SELECT OGUNADI || BASLAMA || BITIS || TUTAR2 FROM OGUNTANIM"_s)
                 .toString(),
             before);
}

void TestDefinitionDialogs::enterMovesOnAndExitDropsTheNewRow()
{
    DefinitionDialog screen(Kind::Group, m_db->db(), m_dialogs);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Focus checks need the window to be active, and being exposed on the screen does not ensure
    // that.
    QApplication::setActiveWindow(&screen);
    auto *name = child<QLineEdit>(&screen, u"nameEdit"_s);
    QTRY_VERIFY(name->hasFocus()); // the new row waits for its name
    // One group is stored with number 1, so the new row is offered the next one, 2.
    QCOMPARE(child<QLineEdit>(&screen, u"numberEdit"_s)->text(), u"2"_s);
    QTest::keyClicks(name, u"B Grubu"_s);
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(child<QLineEdit>(&screen, u"noteEdit"_s)->hasFocus());
    QVERIFY(screen.isVisible()); // Enter pressed no command
    // Leaving drops a typed but unsaved row without asking, so the table still has its one group
    // and no message was recorded.
    child<QPushButton>(&screen, u"exitButton"_s)->click();
    QVERIFY(!screen.isVisible());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDefinitionDialogs::pickingARowLeavesTheUntypedNewRow()
{
    DefinitionDialog screen(Kind::Group, m_db->db(), m_dialogs);
    auto *list = child<QTableView>(&screen, u"definitionList"_s);
    QCOMPARE(list->model()->rowCount(), 2); // the stored group and the new row
    // Choosing the stored row while the new one is untouched must take the new one away: the count
    // falls from 2 to 1 and the screen goes from inserting to browsing.
    list->setCurrentIndex(list->model()->index(0, 1));
    QCOMPARE(screen.records().state(), RecordScreen::State::Browse);
    QCOMPARE(list->model()->rowCount(), 1);
    // Removing the new row must not shift the selection off the row that was picked.
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(child<QLineEdit>(&screen, u"nameEdit"_s)->text(), u"A Grubu"_s);
    QCOMPARE(child<QLineEdit>(&screen, u"numberEdit"_s)->text(), u"1"_s);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDefinitionDialogs::updateCarriesWhatTheEditorsHold()
{
    // This allowance bears the account's name but has a different window, 06:00 to 07:00, so a
    // change made by the update is easy to see.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (KARTID, OGUNADI, MIKTAR, BASSAAT, BITSAAT) "
                       "VALUES (1, 'Sabah', 1, '06:00', '07:00')"_s));
    AccountDefinitionDialog screen(m_db->db(), m_dialogs);
    child<QLineEdit>(&screen, u"startEdit"_s)->setText(u"7:45"_s);
    // Update is pressed without saving first, so the new start can come only from the editor.
    child<QPushButton>(&screen, u"updateButton"_s)->click();
    QCOMPARE(m_db->scalar(u"SELECT BASSAAT FROM HAKEDIS"_s).toTime(), QTime(7, 45));
    // The end was not touched, yet it also moves, from 07:00 to the account's 12:00:30: the update
    // carries both ends of the window.
    QCOMPARE(m_db->scalar(u"SELECT BITSAAT FROM HAKEDIS"_s).toTime(), QTime(12, 0, 30));
    // The text typed as 7:45 is shown again in the screen's own format, with two digits for the
    // hour.
    QCOMPARE(child<QLineEdit>(&screen, u"startEdit"_s)->text(), u"07:45"_s);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// The screens are widgets and rely on focus and accessibility, so a full QApplication is started.
QTEST_MAIN(TestDefinitionDialogs)
#include "tst_definitiondialogs.moc"
