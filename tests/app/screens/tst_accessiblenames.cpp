// Every screen the menus open, as a screen reader gets it: each input and button has a name.
#include "CommandMap.h"
#include "DataModule.h"
#include "HostAddressDialog.h"
#include "InstitutionChoiceDialog.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "ScriptedDialogs.h"
#include "SignInDialog.h"
#include "TestDatabase.h"
#include "tst_mainwindow_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Parts of a compound control (a spin box's editor, a table's cells and headers, a tab bar's
// arrows) are read through the control; only an editable combo box shows its editor as its own.
bool insideCompound(const QWidget *w, const QWidget *screen)
{
    for (const QWidget *p = w->parentWidget(); p && p != screen; p = p->parentWidget()) {
        if (const auto *box = qobject_cast<const QComboBox *>(p))
            return box->lineEdit() != w;
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QAbstractItemView *>(p)
            || qobject_cast<const QTabBar *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QScrollBar *>(p))
            return true;
    }
    return false;
}

bool isControl(const QWidget *w)
{
    if (qobject_cast<const QHeaderView *>(w))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w);
}

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// What a control is called when it shows nothing: its own name, the label it is the buddy of, or
// the title of its group box.
QString labelName(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return QString();
    const auto labels = parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (const QLabel *label : labels) {
        if (label->buddy() == w)
            return label->text();
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(parent))
        return group->title();
    return QString();
}

// A combo box is known here by the entry it shows, and by its label only while it shows none:
// one without a label passes while its list has entries and is nameless once it is empty.
bool isNamed(QWidget *w)
{
    if (accessibleName(w).trimmed().isEmpty())
        return false;
    return !qobject_cast<const QComboBox *>(w) || !labelName(w).trimmed().isEmpty();
}

// The visible controls of `screen` without a name, on every page of its tabs.
// What a window needs beyond a 1600×1000 screen at 150 % scale (1066×666 logical pixels, less
// a panel and the window frame); empty when it fits, scrolling where it must.
QString tooBigForASmallScreen(const QWidget *window)
{
    const QSize room(1066, 620);
    const QSize needed = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return u"needs %1×%2"_s.arg(needed.width()).arg(needed.height());
}

QStringList unnamedControls(QWidget *screen)
{
    QStringList faults;
    QSet<QWidget *> seen;
    const auto sweep = [&] {
        const auto widgets = screen->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            if (seen.contains(w) || !w->isVisible() || !isControl(w) || insideCompound(w, screen))
                continue;
            seen.insert(w);
            if (!isNamed(w))
                faults << u"%1 '%2'"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                                           w->objectName());
        }
    };
    sweep();
    // Pages of tabs in tabs show once their outer page is current: sweep them on the way.
    const std::function<void(QWidget *)> pages = [&](QWidget *root) {
        const auto tabWidgets = root->findChildren<QTabWidget *>();
        for (QTabWidget *tabs : tabWidgets) {
            if (!tabs->isVisible())
                continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                sweep();
                pages(tabs->widget(i));
            }
            tabs->setCurrentIndex(was);
        }
    };
    pages(screen);
    return faults;
}

// What opens the screen looked at from the first one: an entry of the register's report menu,
// or a button (by its object name) such as "Rapor Al", which opens the preview. Null when the
// first screen has neither.
std::function<void()> nextStep(QWidget *first, const QString &step)
{
    if (auto *reports = first->findChild<QToolButton *>(u"reportsButton"_s);
        reports && reports->menu()) {
        const auto entries = reports->menu()->actions();
        for (QAction *a : entries) {
            if (a->text() == step)
                return [a] { a->trigger(); };
        }
    }
    if (auto *button = first->findChild<QAbstractButton *>(step))
        return [button] { button->click(); };
    return {};
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyControlOfAStartScreenHasAName_data();
    void everyControlOfAStartScreenHasAName();
    void everyControlOfTheMainWindowHasAName();
    void everyControlOfAScreenHasAName_data();
    void everyControlOfAScreenHasAName();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
};

// One window for every case: the screens are only opened and cancelled.
void TestAccessibleNames::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, ?)"_s,
                       {u"Çağlar Tekstil"_s}));
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI) "
                       "VALUES (1, '1', 25, 'AYŞE', 'YILMAZ')"_s));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    m_window = MainWindowWiring::create(*m_dm, m_dialogs, [this](QWidget *) {
        m_dm->session().loginAccepted = true;
        m_dm->session().activeInstitutionCode = u"1"_s;
    });
    QVERIFY(m_window->start());
    m_window->show();
}

void TestAccessibleNames::cleanupTestCase()
{
    m_window.reset();
    m_dm.reset();
    m_db.reset();
}

// The screens of the start, which come before the menus.
void TestAccessibleNames::everyControlOfAStartScreenHasAName_data()
{
    QTest::addColumn<int>("screen");
    QTest::newRow("sign-in") << 0;
    QTest::newRow("host address") << 1;
    QTest::newRow("institution choice") << 2;
}

void TestAccessibleNames::everyControlOfAStartScreenHasAName()
{
    QFETCH(int, screen);
    std::unique_ptr<QDialog> dialog;
    if (screen == 0)
        dialog = std::make_unique<SignInDialog>(*m_dm, m_dialogs);
    else if (screen == 1)
        dialog = std::make_unique<HostAddressDialog>(*m_dm, m_dialogs);
    else
        dialog = std::make_unique<InstitutionChoiceDialog>(*m_dm, m_dialogs);
    dialog->show();
    const QStringList faults = unnamedControls(dialog.get());
    QVERIFY2(faults.isEmpty(),
             qPrintable(u"\"%1\" has unnamed controls: %2"_s.arg(dialog->windowTitle(),
                                                                 faults.join(u", "_s))));
}

void TestAccessibleNames::everyControlOfTheMainWindowHasAName()
{
    QStringList faults = unnamedControls(m_window.get());
    if (const QString big = tooBigForASmallScreen(m_window.get()); !big.isEmpty())
        faults << big;
    QVERIFY2(faults.isEmpty(), qPrintable(u"the main window has unnamed controls or does not fit: "_s
                                          + faults.join(u", "_s)));
}

void TestAccessibleNames::everyControlOfAScreenHasAName_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("step"); // from the command's screen to the one looked at

    const auto &commands = CommandMap::commands();
    using Screen = CommandMap::Screen;
    for (const CommandMap::Command &c : commands) {
        // These run without a screen of their own.
        if (c.screen == Screen::Backup || c.screen == Screen::IndexRepair
            || c.screen == Screen::PassageRetention || c.screen == Screen::DepartedAnonymisation
            || c.screen == Screen::Exit)
            continue;
        QTest::newRow(qPrintable(c.text)) << c.text << QString();
    }
    for (const QString &entry :
         {u"Personel Listesi"_s, u"Personel Telefon Listesi"_s, u"Personel Şirket Listesi"_s,
          u"Personel Departman Listesi"_s, u"Personel Bölümü Listesi"_s, u"Personel Grup Listesi"_s,
          u"Kişisel Veri Raporu"_s})
        QTest::newRow(qPrintable(u"Personel Kayıt İşlemi > "_s + entry))
            << u"Personel Kayıt İşlemi"_s << entry;
    // The preview of a report, with the fixture's one person in the list.
    QTest::newRow("Personel Listesi > Rapor Al") << u"Personel Listesi"_s << u"reportButton"_s;
}

void TestAccessibleNames::everyControlOfAScreenHasAName()
{
    QFETCH(QString, command);
    QFETCH(QString, step);
    const int index = commandIndex(command);
    QVERIFY(index >= 0);
    QVERIFY(m_window->commandAction(index)->isEnabled());
    m_dialogs.clear();
    // The import screens ask for the module password before they open.
    m_dialogs.answerInput(u"35723572"_s);

    QString title;
    QStringList faults;
    bool inspected = false;
    QPointer<QWidget> outer; // the screen that opens the one looked at
    QString outerTitle;
    bool stepMissing = false;
    QDeadlineTimer stepDeadline; // a screen that never opens from the first one fails the case
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        if (inspected) {
            modal->reject();
            return;
        }
        if (!step.isEmpty() && !outer) {
            outer = modal;
            outerTitle = modal->windowTitle();
            const std::function<void()> next = nextStep(modal, step);
            stepMissing = !next;
            if (next) {
                stepDeadline.setRemainingTime(10000);
                QTimer::singleShot(0, modal, next);
            } else
                inspected = true;
            return;
        }
        if (modal == outer && !stepDeadline.hasExpired())
            return; // its screen is still to open
        title = modal->windowTitle();
        faults = unnamedControls(modal);
        if (const QString big = tooBigForASmallScreen(modal); !big.isEmpty())
            faults << big;
        inspected = true;
        modal->reject();
    });
    watch.start();
    m_window->runCommand(index);
    watch.stop();

    QVERIFY2(!stepMissing, qPrintable(step));
    QVERIFY2(step.isEmpty() || title != outerTitle,
             qPrintable(step + u" opened nothing: "_s + m_dialogs.texts().join(u" | "_s)));
    QVERIFY2(inspected, qPrintable(u"no screen opened: "_s + m_dialogs.texts().join(u" | "_s)));
    QVERIFY2(faults.isEmpty(), qPrintable(u"\"%1\" has unnamed controls or does not fit: %2"_s
                                              .arg(title, faults.join(u", "_s))));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
