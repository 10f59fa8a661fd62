/*
 * Drives the administration screens as a user would, with typed keys, mouse clicks and
 * accessibility actions. Each test gets a fresh database and data module from init(). Message
 * boxes go to a scripted object that records their texts, so the tests check what was said as well
 * as what PERSONEL or the settings hold afterwards.
 */
#include "DataModule.h"
#include "ModulePassword.h"
#include "ModulePasswordDialog.h"
#include "ProgramUsersDialog.h"
#include "RecordCommandBar.h"
#include "ScriptedDialogs.h"
#include "SqlDialog.h"
#include "TestDatabase.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAdminDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void usersScreenStoresOnlyTheHash();
    void everyInputIsNamed();
    void sqlScreenShowsASelect();
    void sqlScreenCommandsAreReachedByName();
    void modulePasswordScreenByKeyboard();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    // Shared by the whole run, unlike the database, so init() has to clear the messages of the
    // test before.
    ScriptedDialogs m_dialogs;
};

void TestAdminDialogs::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QVERIFY(m_dm->open(nullptr));
    m_dialogs.clear();
}

// The data module goes first, since it was opened on the test database and built on its settings.
void TestAdminDialogs::cleanup()
{
    m_dm.reset();
    m_db.reset();
}

// Saves one user twice: first with a typed password, then with the field left empty. Results are
// read back from PERSONEL, not from the screen.
void TestAdminDialogs::usersScreenStoresOnlyTheHash()
{
    ProgramUsersDialog screen(m_dm->database(), m_dialogs);
    screen.show();
    // An empty table opens on a new row, numbered 1.
    QCOMPARE(screen.findChild<QLineEdit *>(u"numberEdit"_s)->text(), u"1"_s);
    QTest::keyClicks(screen.findChild<QLineEdit *>(u"firstNameEdit"_s), u"Ayse"_s);
    QTest::keyClicks(screen.findChild<QLineEdit *>(u"userNameEdit"_s), u"ayse"_s);
    auto *password = screen.findChild<QLineEdit *>(u"passwordEdit"_s);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(password, u"gizli"_s);
    screen.findChild<QComboBox *>(u"educationBox"_s)->setCurrentText(u"Lisans"_s);
    auto *role = screen.findChild<QComboBox *>(u"roleBox"_s);
    QCOMPARE(role->currentText(), u"Yönetici"_s); // a new user is an administrator
    role->setCurrentText(u"Operatör"_s);
    QTest::mouseClick(screen.findChild<RecordCommandBar *>()->saveButton(), Qt::LeftButton);
    // Comparing the whole list also proves that no other message appeared.
    QCOMPARE(m_dialogs.texts(), QStringList{ProgramUsers::savedText()});
    QCOMPARE(m_db->scalar(u"SELECT YETKI FROM PERSONEL"_s).toInt(), int(UserRole::Operator));
    const QString stored = m_db->scalar(u"SELECT PAROLA FROM PERSONEL"_s).toString();
    QVERIFY(stored.startsWith(u"$2b$"_s));
    QCOMPARE(m_db->scalar(u"SELECT OGDURUMU FROM PERSONEL"_s).toString(), u"Lisans"_s);
    // The stored user's field is empty again, and saving it so keeps the hash.
    QVERIFY(password->text().isEmpty());
    // The same hash shows that an empty field is not hashed as a new password, and the single row
    // in the list that the second save updated the user instead of adding another.
    QTest::mouseClick(screen.findChild<RecordCommandBar *>()->saveButton(), Qt::LeftButton);
    QCOMPARE(m_db->scalar(u"SELECT PAROLA FROM PERSONEL"_s).toString(), stored);
    QCOMPARE(screen.findChild<QTableView *>(u"userList"_s)->model()->rowCount(), 1);
}

// An input passes if a label has it as buddy or if it has an accessible name of its own. The check
// walks the widgets, so inputs added to these two screens later are covered too.
void TestAdminDialogs::everyInputIsNamed()
{
    ProgramUsersDialog users(m_dm->database(), m_dialogs);
    SqlDialog sql(m_dm->database(), m_dialogs);
    for (QDialog *screen : {static_cast<QDialog *>(&users), static_cast<QDialog *>(&sql)}) {
        QSet<QWidget *> named;
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->buddy())
                named.insert(label->buddy());
        QList<QWidget *> inputs;
        // The line edit inside an editable combo box is skipped, as the combo box around it is
        // checked in its place.
        for (QLineEdit *e : screen->findChildren<QLineEdit *>())
            if (!qobject_cast<QComboBox *>(e->parentWidget()))
                inputs.append(e);
        for (QComboBox *b : screen->findChildren<QComboBox *>())
            inputs.append(b);
        for (QPlainTextEdit *t : screen->findChildren<QPlainTextEdit *>())
            inputs.append(t);
        for (QWidget *input : inputs)
            QVERIFY2(named.contains(input) || !input->accessibleName().isEmpty(),
                     qPrintable(input->objectName()));
    }
}

// The name holds Turkish letters, so the test also covers their way from the database to the grid
// unchanged.
void TestAdminDialogs::sqlScreenShowsASelect()
{
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI) VALUES (1, 'Şükrü')"_s));
    SqlDialog screen(m_dm->database(), m_dialogs);
    screen.show();
    auto *run = screen.findChild<QPushButton *>(u"runButton"_s);
    // The editor is still empty, so this click must bring only the message about missing text.
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(m_dialogs.texts(), QStringList{SqlRunner::emptyText()});

    QTest::keyClicks(screen.findChild<QPlainTextEdit *>(u"sqlEdit"_s), u"SELECT ADI FROM KART"_s);
    // The spy is set up before the click, so a quick finish cannot be missed. The 60000 ms are an
    // upper limit; wait() returns as soon as the signal comes.
    QSignalSpy finished(&screen.runner(), &SqlRunner::finished);
    QTest::mouseClick(run, Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    auto *grid = screen.findChild<QTableView *>(u"resultGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), u"Şükrü"_s);
    // Once the query has finished, the buttons must be back in their idle state.
    QVERIFY(run->isEnabled());
    QVERIFY(!screen.findChild<QPushButton *>(u"stopButton"_s)->isEnabled());
}

namespace {
// The control of `role` named `name` under `iface`, as a screen reader or a desktop test tool
// reaches it: through the accessibility tree alone, menus included.
QAccessibleInterface *reachable(QAccessibleInterface *iface, QAccessible::Role role,
                                const QString &name)
{
    // A child can have no interface, so the recursion may pass null.
    if (!iface)
        return nullptr;
    if (iface->role() == role && iface->text(QAccessible::Name) == name)
        return iface;
    // Searches depth first and returns the first match in child order.
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *found = reachable(iface->child(i), role, name))
            return found;
    }
    return nullptr;
}
} // namespace

// Looks the commands up by role and caption in the accessibility tree alone, so a button or menu
// item that loses its name fails here even if it still works with the mouse.
void TestAdminDialogs::sqlScreenCommandsAreReachedByName()
{
    SqlDialog screen(m_dm->database(), m_dialogs);
    screen.show();
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&screen);
    for (const QString &caption : {u"SQL Çalıştır"_s, u"Commit"_s, u"Vazgeç"_s})
        QVERIFY2(reachable(root, QAccessible::Button, caption), qPrintable(caption));
    QVERIFY(reachable(root, QAccessible::MenuItem, u"SQL ler"_s));
    QAccessibleInterface *upgrade = reachable(root, QAccessible::MenuItem, u"Yeni SQL ler"_s);
    QVERIFY(upgrade);
    QVERIFY(upgrade->actionInterface());

    // Pressed there it runs the upgrade: the schema has ISLEM.FIYAT, so the database says so.
    QSignalSpy finished(&screen.runner(), &SqlRunner::finished);
    upgrade->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(finished.wait(60000));
    // The signal's first argument tells whether the run succeeded. It must be false here, with
    // exactly one message that names the column.
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY2(m_dialogs.shown().first().text.contains(u"FIYAT"_s),
             qPrintable(m_dialogs.shown().first().text));
}

// The old password, then the new one twice, typed and moved through with Enter alone; a wrong
// old one first is refused with its message and asked again.
void TestAdminDialogs::modulePasswordScreenByKeyboard()
{
    ModulePasswordDialog screen(m_db->settings(), m_dialogs);
    screen.show();
    screen.activateWindow();
    // The keys below go to QApplication::focusWidget(), which is null until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.windowTitle(), u"Modül Şifresi Değiştir"_s);
    auto *old = screen.findChild<QLineEdit *>(u"oldPasswordEdit"_s);
    const QStringList names{u"Eski Şifre"_s, u"Yeni Şifre"_s, u"Yeni Şifre (Tekrar)"_s};
    const QList<QLineEdit *> boxes{old, screen.findChild<QLineEdit *>(u"newPasswordEdit"_s),
                                   screen.findChild<QLineEdit *>(u"repeatPasswordEdit"_s)};
    // `names` and `boxes` are paired by index, so both lists must keep the same order.
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(QAccessible::queryAccessibleInterface(boxes[i])->text(QAccessible::Name), names[i]);
        QCOMPARE(boxes[i]->echoMode(), QLineEdit::Password);
    }
    // Only the first box is focused by hand. Each further text goes wherever Enter has moved the
    // focus, so a broken focus order puts it into the wrong box and the checks fail.
    const auto typeAll = [&](const QStringList &texts) {
        old->setFocus();
        for (const QString &text : texts) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    };
    typeAll({u"yanlis"_s, u"yeni-sifre"_s, u"yeni-sifre"_s});
    QVERIFY(screen.isVisible());
    // One message after three Enters: the wrong old password is reported once for the whole round.
    QCOMPARE(m_dialogs.texts().size(), 1);
    // The old password's box must be empty as well as focused, because the next round's keys would
    // be added to any text left there.
    QVERIFY(old->hasFocus() && old->text().isEmpty());
    QVERIFY(ModulePassword::isDefault(m_db->settings()));

    // The second round starts with the password still in force, so the last Enter stores the new
    // one and closes the screen.
    typeAll({u"35723572"_s, u"yeni-sifre"_s, u"yeni-sifre"_s});
    QVERIFY(!screen.isVisible());
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(m_dialogs.texts().last(), u"Modül şifresi değiştirildi."_s);
    // Checked against the settings, which shows that the new password was really stored.
    QVERIFY(ModulePassword::check(m_db->settings(), u"yeni-sifre"_s));
}

// Supplies main() with a QApplication, which the widgets need. The .moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAdminDialogs)
#include "tst_admindialogs.moc"
