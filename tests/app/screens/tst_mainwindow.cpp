/*
 * Drives a MainWindow against a test database and checks its menu, its commands, its roles, its
 * start and the download button. Tests that need a running window get it from startedWindow(),
 * while those about the menu alone, or with their own sign-in, build MainWindow directly from the
 * fixture's m_dm, m_dialogs and m_seams. Seams must be set before the window is built, whereas
 * screens are stub functions attached with setScreen() and reached through commandAction() or
 * runCommand(). The stubs write down what the session and the tables look like while a screen is
 * open, so a test can tell what happens before, during and after a command.
 */
#include "CommandMap.h"
#include "GroupedMenuBar.h"
#include "PassageTableModel.h"
#include "PasswordHash.h"
#include "TerminalGridModel.h"
#include "tst_mainwindow_fixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableView>

namespace {

// The text an item shows: its access letter is underlined, not written.
QString shownText(const QAction *action)
{
    // Escaped ampersands are parked as \x1 while the single marks are removed, otherwise both
    // kinds would go: "&Şirket && Şube" comes out as "Şirket & Şube".
    QString text = action->text();
    text.replace(u"&&"_s, u"\x1"_s);
    text.remove(u'&');
    return text.replace(u"\x1"_s, u"&"_s);
}

// The menu as lines: submenus as "name >", their items indented, separators as "-".
void describeMenu(const QList<QAction *> &actions, const QString &indent, QStringList *out)
{
    // A separator is tested for first and a submenu next, so the plain text branch is left with
    // the items that can be triggered.
    for (QAction *a : actions) {
        if (a->isSeparator())
            *out << indent + u'-';
        else if (a->menu()) {
            *out << indent + shownText(a) + u" >"_s;
            // Two spaces are added per level, so a list in the second submenu down starts with
            // four.
            describeMenu(a->menu()->actions(), indent + u"  "_s, out);
        } else {
            *out << indent + shownText(a);
        }
    }
}

} // namespace

// The data tables carry UserRole as a column, and addColumn() and QFETCH() handle it through its
// metatype.
Q_DECLARE_METATYPE(UserRole)

// The window's layout, its command map and its start.
class TestMainWindow : public MainWindowTestCase
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function and, where it has a data table,
    // around each row, so no row sees what an earlier one left in the fixture's members.
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    void menuHoldsEveryCommandInOrderAndGroups();
    void everyItemHasAnAccessLetterOfItsOwn();
    void menuWorksFromTheKeyboard_data();
    void menuWorksFromTheKeyboard();
    void submenuWithNothingEnabledIsDisabled();
    void commandKeepsPollingAndDerivesFamily_data();
    void commandKeepsPollingAndDerivesFamily();
    void screensThatChangeDataShowItAfterwards();
    void commandWithoutScreenIsDisabled();
    void roleDecidesWhatIsOffered_data();
    void roleDecidesWhatIsOffered();
    void modulePasswordNoticeTellsAdministrators_data();
    void modulePasswordNoticeTellsAdministrators();
    void startShowsInstitutionAndPreparesSession();
    void refusedSignInClosesWindowBeforeAnythingElse();
    void downloadFollowsWorkingMode_data();
    void downloadFollowsWorkingMode();
};

void TestMainWindow::menuHoldsEveryCommandInOrderAndGroups()
{
    // The window is never started here: the menu is complete once the constructor has run.
    MainWindow window(*m_dm, m_dialogs, m_seams);
    auto *bar = window.findChild<QMenuBar *>(u"mainMenuBar"_s);
    QVERIFY(bar);
    QCOMPARE(bar->accessibleName(), u"Ana Menü"_s);
    QStringList lines;
    describeMenu(bar->actions(), QString(), &lines);
    // The order, the separators and the spaces inside the texts all count. "  Genel Tanımlar  "
    // has two spaces of its own on both sides, so its line looks indented although it stands at
    // the top level, and it ends in three spaces before the ">".
    const QStringList expected{
        u"Personel Kayıt İşlemi"_s,
        u"-"_s,
        u"Tuvalet Hareket Giriş"_s,
        u"-"_s,
        u"Toplu Tuvalet Hakkı Ver"_s,
        u"-"_s,
        u"Sms-EMail Gönder >"_s,
        u"  Toplu Sms Gönder"_s,
        u"  Toplu Mail Gönder"_s,
        u"-"_s,
        u"Aktarım Modülü >"_s,
        u"  Bir Cihazdan Diğer Cihaza Bilgi Aktar"_s,
        u"  Programdaki Bilgileri Cihaz İle Eşitleme Modülü"_s,
        u"  Cihazdaki Bilgileri Programa Aktarma Modülü"_s,
        u"  Cihazdaki Personel Bilgisini Sil"_s,
        u"  Excel 'den Personel Bilgileri Alma Modülü"_s,
        u"  Cihazdaki Yöneticiyi Kaldır"_s,
        u"  Cihazdaki Tüm Bilgileri Sil"_s,
        u"-"_s,
        u"Raporlar{Dökümler} >"_s,
        u"  Personel Tanım Listeleri >"_s,
        u"    Personel Listesi"_s,
        u"    Personel Telefon Listesi"_s,
        u"    Personel Şirket Listesi"_s,
        u"    Personel Departman Listesi"_s,
        u"    Personel Bölüm Listesi"_s,
        u"    Personel Grup Listesi"_s,
        u"  -"_s,
        u"  Personel Tuvalet Geçiş Listeleri >"_s,
        u"    Günlük Personel Tuvalet Geçiş Listesi"_s,
        u"    Personel Bazında Geçiş Listesi"_s,
        u"    Şirket Bazında Personel Geçiş Listesi"_s,
        u"    Departman Bazında Personel Geçiş Listesi"_s,
        u"    Bölüm Bazında Personel Geçiş Listesi"_s,
        u"    Grup Bazında Personel Geçiş Listesi"_s,
        u"  Günlük Tuvalet Personel Giriş-Çıkış Listesi"_s,
        u"  Değişiklik Kaydı Listesi"_s,
        u"  Geçiş Grafikleri"_s,
        u"-"_s,
        u"  Genel Tanımlar   >"_s,
        u"  Kurum Tanımı"_s,
        u"  Kullanıcı Tanımı"_s,
        u"  Modül Şifresi Değiştir"_s,
        u"  Şirket Tanımı"_s,
        u"  Departman Tanımı"_s,
        u"  Bölüm Tanımı"_s,
        u"  Grup Tanımı"_s,
        u"  Hesap Tanımı"_s,
        u"  Cihaz Bağlantı Tanımı"_s,
        u"  Cihaz Durumu"_s,
        u"  Sms Hesap Tanım"_s,
        u"  Sql Ekranı"_s,
        u"  Yedek Al"_s,
        u"  İndex Düzelt"_s,
        u"  Aktarım Modülü"_s,
        u"  Eski Geçişleri Sil"_s,
        u"  Ayrılanları Anonimleştir"_s,
        u"-"_s,
        u"Çıkış"_s,
    };
    QCOMPARE(lines, expected);
}

// The letters A, B and C in the row names tell apart the ways a command derives the family from
// the terminal's password and PORTNO. A card reader with ZKSOFTWARE gives 4 under A, but 1 under
// B, which does not look at PORTNO. A reportKind of -1 means the command leaves the report kind as
// it was.
void TestMainWindow::commandKeepsPollingAndDerivesFamily_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("portNo");
    QTest::addColumn<int>("familyAfter");
    QTest::addColumn<int>("reportKind");

    const QString finger = u"Parmak İzi Okuyucu"_s, card = u"Kart Okuyucu"_s;
    // The family is 3 before each command; no screen sets it to 0 while it is open, so the
    // polling goes on, and a rule that matches nothing keeps it.
    QTest::newRow("A card reader")
        << u"Tuvalet Hareket Giriş"_s << u"ZKSOFTWARE"_s << card << 4 << -1;
    QTest::newRow("B card reader ignores PORTNO")
        << u"Cihaz Bağlantı Tanımı"_s << u"ZKSOFTWARE"_s << card << 1 << -1;
    QTest::newRow("A MAGICPASS 2 keeps the family")
        << u"Toplu Tuvalet Hakkı Ver"_s << u"MAGICPASS 2"_s << finger << 3 << -1;
    QTest::newRow("B MAGICPASS 2") << u"Yedek Al"_s << u"MAGICPASS 2"_s << finger << 3 << -1;
    QTest::newRow("B SMACKBIO2") << u"Sms Hesap Tanım"_s << u"SMACKBIO2"_s << finger << 4 << -1;
    // GOLDENKEY is no password the other rows use, and this command still arrives at a family, 2,
    // instead of keeping the 3.
    QTest::newRow("C unknown code")
        << u"Cihazdaki Tüm Bilgileri Sil"_s << u"GOLDENKEY"_s << finger << 2 << -1;
    QTest::newRow("A transfer") << u"Bir Cihazdan Diğer Cihaza Bilgi Aktar"_s << u"SMACKBIO"_s
                                << finger << 2 << -1;
    QTest::newRow("A SMACKBIO") << u"Toplu Sms Gönder"_s << u"SMACKBIO"_s << finger << 2 << -1;
    // The same terminal gives 1 in the daily entry/exit row, so a 3 here shows that this command
    // derives nothing.
    QTest::newRow("keep") << u"Personel Kayıt İşlemi"_s << u"ZKSOFTWARE"_s << finger << 3 << -1;
    QTest::newRow("report kind of a list")
        << u"Personel Bölüm Listesi"_s << u"MAGICPASS"_s << finger << 1 << 5;
    QTest::newRow("report kind of a passage report")
        << u"Günlük Personel Tuvalet Geçiş Listesi"_s << u"MAGICPASS"_s << finger << 1 << 0;
    QTest::newRow("daily entry/exit list")
        << u"Günlük Tuvalet Personel Giriş-Çıkış Listesi"_s << u"ZKSOFTWARE"_s << finger << 1 << 10;
}

// Runs one command with a stub as its screen and compares the session at two moments: inside the
// stub, while the screen counts as open, and after trigger() has returned.
void TestMainWindow::commandKeepsPollingAndDerivesFamily()
{
    QFETCH(QString, command);
    QFETCH(QString, password);
    QFETCH(QString, portNo);
    QFETCH(int, familyAfter);
    QFETCH(int, reportKind);

    int screensClosed = 0;
    m_seams.screenClosed = [&screensClosed] { ++screensClosed; };
    addTerminal(1, password, portNo);
    // A second terminal that fits another family: in the card reader rows, for instance, a family
    // taken from this one instead of the first would not be 4 or 1.
    addTerminal(2, u"SMACKBIO"_s, u"Parmak İzi Okuyucu"_s);
    // One row is enough to show whether DURUM was emptied: the count is 0 after clearing and 1
    // otherwise.
    QVERIFY(m_db->exec(u"INSERT INTO DURUM (SIRA) VALUES (1)"_s));
    auto window = startedWindow();
    const int index = commandIndex(command);
    QVERIFY(index >= 0);
    const CommandMap::Command &c = CommandMap::commands().at(index);

    // These start at -1 so that a stub that never ran cannot pass for one that saw a family of 3
    // and no closed screen.
    int seenFamily = -1, seenReportKind = -1, seenClosed = -1;
    QVariant seenDurum;
    // A failing QCOMPARE in here leaves just the lambda. The test function goes on, but the
    // failure is still recorded.
    window->setScreen(c.screen, [&](QWidget *parent) {
        QCOMPARE(parent, window.get());
        seenClosed = screensClosed;
        seenFamily = int(m_dm->session().terminalFamily);
        seenReportKind = m_dm->session().reportKind;
        seenDurum = m_db->scalar(u"SELECT COUNT(*) FROM DURUM"_s);
    });
    QVERIFY(window->commandAction(index)->isEnabled());
    // Must come after startedWindow(), because the start derives the family from the first
    // terminal and would overwrite the value. MagicPass2 is the 3 that the data rows count from.
    m_dm->session().terminalFamily = TerminalFamily::MagicPass2;
    m_dm->session().reportKind = -1;
    window->commandAction(index)->trigger();

    // While the screen is open the family is still the old one; the derived value appears after it
    // closes. The report kind and the emptied DURUM, in contrast, must be ready when the screen
    // opens, since the screen works with them.
    QCOMPARE(seenFamily, int(TerminalFamily::MagicPass2));
    QCOMPARE(int(m_dm->session().terminalFamily), familyAfter);
    QCOMPARE(seenReportKind, reportKind);
    QCOMPARE(seenDurum.toInt(), c.clearDurum ? 0 : 1);
    // The borrowed terminals go back once the screen has closed, not before.
    QCOMPARE(seenClosed, 0);
    QCOMPARE(screensClosed, 1);
}

// A screen may delete, edit and add passages behind the window's back, so adding new rows on top
// would not be enough: the whole list has to match the table once the command returns.
void TestMainWindow::screensThatChangeDataShowItAfterwards()
{
    for (int i = 1; i <= 3; ++i)
        insertPassage(i, u"1"_s, u"Giriş"_s, u"Giriş Reddedildi"_s);
    auto window = startedWindow(u"Online"_s);
    window->setScreen(CommandMap::Screen::SqlScreen, [this](QWidget *) {
        QVERIFY(m_db->exec(u"DELETE FROM ISLEM WHERE SIRAKOD = 3"_s));
        QVERIFY(m_db->exec(u"UPDATE ISLEM SET ACIKLAMA = 'Düzeltildi' WHERE SIRAKOD = 1"_s));
        // This repeats SIRAKOD 2 on purpose. The grid must show both rows, not let the second take
        // the place of the first.
        insertPassage(2, u"1"_s, u"Çıkış"_s, u"Çıkış İzni Verildi Teşekkürler"_s);
    });
    window->setScreen(CommandMap::Screen::Institution, [this](QWidget *) {
        QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET TEL1 = 'Ofline'"_s));
    });
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    // The last of the three rows is made current, so a current row of 0 afterwards can come from
    // nothing but the refresh.
    grid->setCurrentIndex(window->passageModel()->index(2, 0));
    window->runCommand(commandIndex(u"Sql Ekranı"_s));
    PassageTableModel *model = window->passageModel();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->text(row, PassageTableModel::Sirakod) + u' '
                    + model->text(row, PassageTableModel::Aciklama);
    // Row 3 is gone, row 1 shows its new text, and the order is still descending by SIRAKOD.
    QCOMPARE(rows, (QStringList{u"2 Giriş Reddedildi"_s, u"2 Çıkış İzni Verildi Teşekkürler"_s,
                                u"1 Düzeltildi"_s}));
    QCOMPARE(grid->currentIndex().row(), 0);

    // The working mode is held in KOOPERATIF.TEL1. It is read again after the institution screen
    // closes, so the change counts without a restart.
    QCOMPARE(window->workingMode(), u"Online"_s);
    window->runCommand(commandIndex(u"Kurum Tanımı"_s));
    QCOMPARE(window->workingMode(), u"Ofline"_s);
}

namespace {
// The access letters of one menu's items, checking each item has exactly one.
void checkAccessLetters(const QList<QAction *> &actions)
{
    // The set belongs to one menu. The recursion below starts with an empty one, so a submenu may
    // use a letter its parent menu has already taken.
    QSet<QChar> letters;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        // Doubled ampersands are dropped first because they are shown text; what is left must be
        // exactly one mark. The original text goes into the failure message.
        const QString text = QString(a->text()).replace(u"&&"_s, QString());
        QVERIFY2(text.count(u'&') == 1, qPrintable(a->text()));
        // Upper case makes "k" and "K" clash, as they do on the keyboard. By the same mapping "i"
        // and the dotless "ı" both become "I" and count as one letter.
        const QChar letter = text.at(text.indexOf(u'&') + 1).toUpper();
        QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
        letters.insert(letter);
        if (a->menu())
            checkAccessLetters(a->menu()->actions());
    }
}

QAction *actionShowing(const QList<QAction *> &actions, const QString &text)
{
    // Looks through the given level only and does not go into submenus, so a caller passes the
    // submenu's own actions to find an item there. The result is null when no text matches.
    for (QAction *a : actions) {
        if (shownText(a) == text)
            return a;
    }
    return nullptr;
}

QChar accessLetter(const QAction *action)
{
    // Takes the character after the first '&', so the text must not have a "&&" ahead of its mark.
    // Lower case lets the key be typed without Shift.
    const QString text = action->text();
    return text.at(text.indexOf(u'&') + 1).toLower();
}
} // namespace

// Checks the real menu first and then the rule that hands out letters. In the example the second
// "Şirket" finds Ş taken and moves on to its i, "ab" and "ba" get a and b, and the last "b" has
// nothing left and stays unmarked.
void TestMainWindow::everyItemHasAnAccessLetterOfItsOwn()
{
    MainWindow window(*m_dm, m_dialogs, m_seams);
    checkAccessLetters(window.findChild<QMenuBar *>(u"mainMenuBar"_s)->actions());
    // A text that holds '&' shows it, and letters run out only after every letter is taken.
    QCOMPARE(GroupedMenuBar::withAccessLetters(
                 {u"Şirket & Şube"_s, u"Şirket"_s, u"ab"_s, u"ba"_s, u"b"_s}),
             (QStringList{u"&Şirket && Şube"_s, u"Ş&irket"_s, u"&ab"_s, u"&ba"_s, u"b"_s}));
}

void TestMainWindow::menuWorksFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F10") << int(Qt::Key_F10);
    QTest::newRow("Alt") << int(Qt::Key_Alt);
}

void TestMainWindow::menuWorksFromTheKeyboard()
{
    QFETCH(int, key);
    auto window = startedWindow();
    int opened = 0;
    // Without a screen the institution command would be disabled, and its access letter would do
    // nothing.
    window->setScreen(CommandMap::Screen::Institution, [&opened](QWidget *) { ++opened; });
    window->show();
    // Focus and key navigation need an active window, so the test waits for that before it gives
    // the grid the focus.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *bar = window->findChild<QMenuBar *>(u"mainMenuBar"_s);
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());

    // QMenuBar looks for the Alt modifier on the press of the Alt key itself before it enters
    // keyboard mode on the release, so the modifier is passed along with the key.
    if (key == Qt::Key_Alt)
        QTest::keyClick(grid, Qt::Key_Alt, Qt::AltModifier);
    else
        QTest::keyClick(grid, Qt::Key_F10);
    QTRY_VERIFY(bar->hasFocus());
    // Then letters alone: the submenu's, then the item's.
    QAction *general = actionShowing(bar->actions(), u"  Genel Tanımlar  "_s);
    QVERIFY(general);
    QTest::keyClicks(bar, QString(accessLetter(general)));
    // The submenu has to be open before the next letter is sent, because that key goes to the
    // popup and not to the bar.
    QTRY_VERIFY(general->menu()->isVisible());
    QAction *institution = actionShowing(general->menu()->actions(), u"Kurum Tanımı"_s);
    QVERIFY(institution);
    QTest::keyClicks(general->menu(), QString(accessLetter(institution)));
    QTRY_COMPARE(opened, 1);
}

// A submenu's state follows its items through two levels: "Personel Tanım Listeleri" lies inside
// "Raporlar{Dökümler}", and one screen attached below enables both.
void TestMainWindow::submenuWithNothingEnabledIsDisabled()
{
    MainWindow window(*m_dm, m_dialogs, m_seams);
    const QList<QAction *> bar = window.findChild<QMenuBar *>(u"mainMenuBar"_s)->actions();
    QAction *reports = actionShowing(bar, u"Raporlar{Dökümler}"_s);
    QAction *lists = actionShowing(reports->menu()->actions(), u"Personel Tanım Listeleri"_s);
    QVERIFY(!reports->isEnabled());
    QVERIFY(!lists->isEnabled());
    window.setScreen(CommandMap::Screen::PersonnelLists, [](QWidget *) {});
    QVERIFY(reports->isEnabled());
    QVERIFY(lists->isEnabled());
    // An empty function takes the screen away again, and the parent submenu must follow back to
    // disabled.
    window.setScreen(CommandMap::Screen::PersonnelLists, {});
    QVERIFY(!reports->isEnabled());
}

void TestMainWindow::roleDecidesWhatIsOffered_data()
{
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("offered");
    // Holds what an operator is offered. An administrator is offered all of these commands, so the
    // 19 entries make 38 rows.
    const std::pair<const char *, bool> operatorSees[] = {
        {"Sql Ekranı", false},
        {"Yedek Al", false},
        {"Eski Geçişleri Sil", false},
        {"Ayrılanları Anonimleştir", false},
        {"Kullanıcı Tanımı", false},
        {"Bir Cihazdan Diğer Cihaza Bilgi Aktar", false},
        {"Cihazdaki Tüm Bilgileri Sil", false},
        {"Excel 'den Personel Bilgileri Alma Modülü", false},
        {"Cihaz Bağlantı Tanımı", false},
        {"İndex Düzelt", false},
        {"Kurum Tanımı", false},
        {"Sms Hesap Tanım", false},
        {"Değişiklik Kaydı Listesi", false},
        {"Modül Şifresi Değiştir", false},
        {"Cihaz Durumu", true},
        {"Günlük Personel Tuvalet Geçiş Listesi", true},
        {"Personel Listesi", true},
        {"Geçiş Grafikleri", true},
        {"Çıkış", true},
    };
    for (const auto &[text, offered] : operatorSees) {
        const QString command = QString::fromUtf8(text);
        QTest::addRow("operator, %s", text) << UserRole::Operator << command << offered;
        QTest::addRow("administrator, %s", text) << UserRole::Administrator << command << true;
    }
}

void TestMainWindow::roleDecidesWhatIsOffered()
{
    QFETCH(UserRole, role);
    QFETCH(QString, command);
    QFETCH(bool, offered);
    // The sign-in is replaced in a copy of the seams, which leaves the fixture's own as they were.
    MainWindowSeams seams = m_seams;
    seams.signIn = [this, role](QWidget *) {
        m_dm->session().loginAccepted = true;
        m_dm->session().userRole = role;
    };
    MainWindow window(*m_dm, m_dialogs, seams);
    int opened = 0;
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    // All commands get a screen, so a disabled one is disabled because of the role and not for
    // want of a screen. The role itself is not known until start() runs the sign-in.
    for (const CommandMap::Command &c : commands)
        window.setScreen(c.screen, [&opened](QWidget *) { ++opened; });
    QVERIFY(window.start());
    const int index = commandIndex(command);
    QVERIFY(index >= 0);
    // For "Çıkış" the enabled state is all that is compared, as that command is enabled even
    // without a screen.
    QCOMPARE(window.commandAction(index)->isEnabled(), offered);
    // Run the way a shortcut or a script would, past the menu: still refused.
    if (command != u"Çıkış"_s) {
        window.runCommand(index);
        QCOMPARE(opened, offered ? 1 : 0);
    }
}

void TestMainWindow::modulePasswordNoticeTellsAdministrators_data()
{
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<bool>("changed"); // by the command, while the window is open
    QTest::newRow("administrator, built-in password") << UserRole::Administrator << false;
    QTest::newRow("administrator changes it") << UserRole::Administrator << true;
    QTest::newRow("operator") << UserRole::Operator << false;
}

void TestMainWindow::modulePasswordNoticeTellsAdministrators()
{
    QFETCH(UserRole, role);
    QFETCH(bool, changed);
    MainWindowSeams seams = m_seams;
    seams.signIn = [this, role](QWidget *) {
        m_dm->session().loginAccepted = true;
        m_dm->session().userRole = role;
    };
    MainWindow window(*m_dm, m_dialogs, seams);
    // The stub does what matters of the password screen: it stores another hash. The window has to
    // look at the setting again after the command to take the notice away.
    window.setScreen(CommandMap::Screen::ModulePassword, [this](QWidget *) {
        m_db->settings().setValue(u"ModulePasswordHash"_s, PasswordHash::hash(u"başka"_s));
    });
    // isVisible() is false for a child of a hidden window, so without this the notice would count
    // as hidden for administrators too.
    window.show();
    QVERIFY(window.start());
    auto *notice = window.findChild<QLabel *>(u"modulePasswordNotice"_s);
    QVERIFY(notice);
    // In the status bar, where it stays: no box to click away.
    QVERIFY(window.statusBar()->isAncestorOf(notice));
    QCOMPARE(notice->isVisible(), role == UserRole::Administrator);
    QVERIFY(m_dialogs.texts().isEmpty());
    // The other two rows end here: the administrator keeps the notice and the operator never had
    // it.
    if (!changed)
        return;
    window.runCommand(commandIndex(u"Modül Şifresi Değiştir"_s));
    QVERIFY(!notice->isVisible());
}

void TestMainWindow::commandWithoutScreenIsDisabled()
{
    auto window = startedWindow();
    const int index = commandIndex(u"Hesap Tanımı"_s);
    QVERIFY(!window->commandAction(index)->isEnabled());
    QVERIFY(window->commandAction(commandIndex(u"Çıkış"_s))->isEnabled());
    // The start has already set a family, so a known one is put in place here to compare with
    // after the refused command.
    m_dm->session().terminalFamily = TerminalFamily::ZkTeco;
    window->runCommand(index);
    // nothing opened, polling not stopped
    QCOMPARE(m_dm->session().terminalFamily, TerminalFamily::ZkTeco);
    // Attaching a screen to a window that is already running enables its command at once.
    window->setScreen(CommandMap::Screen::AccountDefinitions, [](QWidget *) {});
    QVERIFY(window->commandAction(index)->isEnabled());
}

// Follows an accepted sign-in through all that the start prepares: captions, terminal connection,
// family, missing dates, backup folder and passage list.
void TestMainWindow::startShowsInstitutionAndPreparesSession()
{
    addTerminal(1, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s);
    addTerminal(2, u"SMACKBIO"_s, u"Parmak İzi Okuyucu"_s);
    insertPassage(1, u"1"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
    insertPassage(2, u"1"_s, u"Çıkış"_s, u"Çıkış İzni Verildi Teşekkürler"_s);
    // One row without a date and one with: the start fills the NULL with 2019-01-01 and must leave
    // the 2025 date alone.
    QVERIFY(m_db->exec(u"INSERT INTO KONTORHAKKI (KARTID, TARIHB) VALUES (1, NULL)"_s));
    QVERIFY(m_db->exec(u"INSERT INTO KONTORHAKKI (KARTID, TARIHB) VALUES (2, ?)"_s,
                       {QDate(2025, 6, 1)}));
    // Makes sure the folder is not there beforehand, so that finding it later proves the start
    // created it.
    QVERIFY(!QDir(m_db->folder() + u"/Yedek"_s).exists());

    auto window = startedWindow();

    QCOMPARE(window->findChild<QLabel *>(u"headerCaption"_s)->text(),
             u"VELINDO TUVALET TAKİP PROGRAMI"_s);
    QCOMPARE(window->findChild<QLabel *>(u"institutionLabel"_s)->text(), u" - Çağlar Tekstil "_s);
    QCOMPARE(window->windowTitle(), u"VELINDO TUVALET TAKİP PROGRAMI (PARMAK İZİ - KART - YÜZ "
                                    "OKUMALI TURNİKE GEÇİŞ SİSTEMLİ)"_s);
    QCOMPARE(m_connectAllCalls, 1);
    QCOMPARE(m_dm->session().terminalFamily, TerminalFamily::CardReader); // the first row decides
    QCOMPARE(m_db->scalar(u"SELECT TARIHB FROM KONTORHAKKI WHERE KARTID = 1"_s).toDate(),
             QDate(2019, 1, 1));
    QCOMPARE(m_db->scalar(u"SELECT TARIHB FROM KONTORHAKKI WHERE KARTID = 2"_s).toDate(),
             QDate(2025, 6, 1));
    QVERIFY(QDir(m_db->folder() + u"/Yedek"_s).exists());
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    // The newest passage comes first and is the current row, which is why row 0 holds SIRAKOD 2.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(window->passageModel()->value(0, PassageTableModel::Sirakod).toInt(), 2);
    QVERIFY(grid->isColumnHidden(PassageTableModel::IslemAd));
    QCOMPARE(window->findChild<QLabel *>(u"versionLabel"_s)->text(), u"Versiyon 5.04"_s);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// The sign-in comes before the other steps of the start, so a refusal must leave the list empty,
// the terminals unconnected and the database unchanged.
void TestMainWindow::refusedSignInClosesWindowBeforeAnythingElse()
{
    // The missing date is a marker: an accepted start would fill it in, so it must still be NULL
    // at the end.
    QVERIFY(m_db->exec(u"INSERT INTO KONTORHAKKI (KARTID, TARIHB) VALUES (1, NULL)"_s));
    insertPassage(1, u"1"_s, u"Giriş"_s, u"Giriş İzni Verildi Teşekkürler"_s);
    MainWindowSeams seams = m_seams;
    // With -1 a sign-in that never ran differs from one that saw 0 rows.
    int rowsWhileSigningIn = -1;
    seams.signIn = [&](QWidget *parent) {
        QTest::qWait(100); // the sign-in screen's own event loop lays the window out meanwhile
        rowsWhileSigningIn = static_cast<MainWindow *>(parent)->passageModel()->rowCount();
        m_dm->session().loginAccepted = false;
    };
    MainWindow window(*m_dm, m_dialogs, seams);
    window.show();
    // start() is not called before this point: showing the window brings up the sign-in once
    // events are processed, and the refusal closes the window.
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(rowsWhileSigningIn, 0); // no passage shows behind the sign-in screen
    QCOMPARE(window.passageModel()->rowCount(), 0);
    QCOMPARE(m_connectAllCalls, 0);
    QVERIFY(m_db->scalar(u"SELECT TARIHB FROM KONTORHAKKI"_s).isNull());
    QVERIFY(!window.start()); // runs once
}

// An empty list means the click starts no download. That holds for any mode other than "Ofline",
// the empty one included, and in "Ofline" for families 3 and 0; families 1, 2 and 4 each run one
// cycle of their own.
void TestMainWindow::downloadFollowsWorkingMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("family");
    QTest::addColumn<QList<int>>("downloaded");

    QTest::newRow("online ZKTeco") << u"Online"_s << 1 << QList<int>{};
    QTest::newRow("empty mode SmackBio") << QString() << 2 << QList<int>{};
    QTest::newRow("offline ZKTeco") << u"Ofline"_s << 1 << QList<int>{1};
    QTest::newRow("offline SmackBio") << u"Ofline"_s << 2 << QList<int>{2};
    QTest::newRow("offline MAGICPASS 2") << u"Ofline"_s << 3 << QList<int>{};
    QTest::newRow("offline card reader") << u"Ofline"_s << 4 << QList<int>{4};
    QTest::newRow("offline suspended") << u"Ofline"_s << 0 << QList<int>{};
}

void TestMainWindow::downloadFollowsWorkingMode()
{
    QFETCH(QString, mode);
    QFETCH(int, family);
    QFETCH(QList<int>, downloaded);

    int ticks = 0;
    // Set before the window is built, to count the timer's ticks apart from the download cycles.
    m_seams.pollTick = [&ticks] { ++ticks; };
    addTerminal(1, u"ZKSOFTWARE"_s, u"Parmak İzi Okuyucu"_s);
    addTerminal(2, u"ZKSOFTWARE"_s, u"Parmak İzi Okuyucu"_s);
    auto window = startedWindow(mode);
    QCOMPARE(window->pollTimer().interval(), 1500);
    QVERIFY(window->pollTimer().isActive());
    auto *terminals = window->findChild<QTableView *>(u"terminalGrid"_s);
    // The second terminal is made current so that a move to the first can be seen.
    terminals->setCurrentIndex(window->terminalModel()->index(1, 0));
    // The session's family decides which cycle runs, not the two ZKSOFTWARE terminals in the
    // table; the 4 of the card reader row therefore gives cycle 4.
    m_dm->session().terminalFamily = TerminalFamily(family);
    window->findChild<QPushButton *>(u"downloadButton"_s)->click();
    QCOMPARE(m_cycles, downloaded);
    // In "Ofline" the click moves to the first terminal even when the family has no cycle to run;
    // in the other modes the operator's row stays.
    QCOMPARE(terminals->currentIndex().row(), mode == u"Ofline"_s ? 0 : 1);
    QCOMPARE(ticks, 0); // the timer's ticks are its own
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included at the
// end, where the class is already known.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
