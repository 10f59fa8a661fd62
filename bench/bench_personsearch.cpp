// The person search key by key on a register of twenty thousand persons: the list's reading,
// each column's new order, and each key from press to the list standing on its match, both
// in the logic alone and through the screen (offscreen).
//
//   bench_personsearch [--people N]
//
// The database is made in a temporary folder under /tmp.

#include "BenchDatabase.h"
#include "BenchDialogs.h"
#include "PersonSearch.h"
#include "PersonSearchDialog.h"
#include "UnitOfWork.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

const QStringList kFirstNames{u"Ayşe"_s,    u"Mehmet"_s, u"İsmail"_s, u"Işıl"_s,  u"Zeynep"_s,
                              u"Mustafa"_s, u"Fatma"_s,  u"Ali"_s,    u"Emine"_s, u"Hüseyin"_s};
const QStringList kSurnames{u"Yılmaz"_s, u"Kaya"_s,  u"Demir"_s,  u"Şahin"_s,  u"Çelik"_s,
                            u"Yıldız"_s, u"Aydın"_s, u"Öztürk"_s, u"Arslan"_s, u"Doğan"_s};

bool fill(QSqlDatabase &db, int people)
{
    UnitOfWork uow(db);
    QSqlQuery insert = uow.prepare(
        u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI) VALUES (?, ?, ?, ?, ?)"_s);
    for (int i = 1; i <= people; ++i) {
        insert.bindValue(0, double(i));
        insert.bindValue(1, QString::number(i));
        // Card numbers run against member numbers: of 20,000 persons, member 1 holds card 20000
        // and member 20000 holds card 1. Ordering by card therefore really turns the list round.
        insert.bindValue(2, people - i + 1);
        // The number added to each name spreads the ten names over many values, so longer typing
        // keeps narrowing the match. Member 494 becomes Zeynep9 and member 177 has the surname
        // Öztürk88, two of the texts typed below.
        insert.bindValue(3, kFirstNames.at(i % kFirstNames.size()) + QString::number(i % 97));
        insert.bindValue(4, kSurnames.at((i / 10) % kSurnames.size()) + QString::number(i % 89));
        if (!uow.exec(insert))
            break;
    }
    if (!uow.commit()) {
        out << "fill failed: " << uow.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// Reads the timer without restarting it, so the caller starts it again before each step.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Keys
{
    PersonSearch::Column column;
    QString typed;
};
// Four runs of 22 keys together, with the surname column pressed twice in a row.
const QList<Keys> kTyping{{PersonSearch::Column::KartNo, u"19999"_s},
                          {PersonSearch::Column::Adi, u"Zeynep9"_s},
                          {PersonSearch::Column::Soyadi, u"Öztürk88"_s},
                          {PersonSearch::Column::Soyadi, u"Qx"_s}}; // no match: the whole list
} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, as the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption peopleOption(u"people"_s, u"persons in the register"_s, u"N"_s,
                                          u"20000"_s);
    parser.addOptions({peopleOption});
    parser.addHelpOption();
    parser.process(app);
    const int people = std::max(1, parser.value(peopleOption).toInt());

    QTemporaryDir folder(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    QSqlDatabase db = createBenchDatabase(folder.filePath(u"DERNAMO.GDB"_s), out);
    if (!db.isOpen() || !fill(db, people))
        return 1;
    out << Qt::fixed << qSetRealNumberPrecision(2);
    out << "Register: " << people << " persons" << Qt::endl;

    // The logic alone.
    PersonSearch search(db);
    QElapsedTimer t;
    t.start();
    if (!search.open())
        return 1;
    out << "Open (read in member-number order): " << msSince(t) << " ms" << Qt::endl;
    std::vector<double> logicKeys;
    for (const Keys &k : kTyping) {
        // Delete is pressed before the clock starts, so that clearing the previous run's text is
        // not counted in the column's new order.
        search.press(Qt::Key_Delete, QString());
        t.start();
        search.pressColumn(k.column);
        out << "  column " << int(k.column) << ": " << msSince(t) << " ms" << Qt::endl;
        for (const QChar c : k.typed) {
            t.start();
            // The key code is taken from the character, which for digits equals Qt's own code; the
            // second argument carries the character as text.
            search.press(c.unicode(), QString(c));
            logicKeys.push_back(msSince(t));
        }
    }
    std::sort(logicKeys.begin(), logicKeys.end());
    // With 22 samples this reads index 11, the upper of the two middle values.
    out << "Key in the logic: median " << logicKeys[logicKeys.size() / 2] << " ms, slowest "
        << logicKeys.back() << " ms" << Qt::endl;

    // Through the screen: key event to the list standing on its row.
    BenchDialogs dialogs;
    PersonSearchDialog dialog(db, dialogs);
    t.start();
    if (!dialog.start()) {
        out << dialogs.last << Qt::endl;
        return 1;
    }
    dialog.show();
    // Handles the events show() has queued, so that the first layout and painting fall within the
    // measured time.
    app.processEvents();
    out << "Screen open and shown: " << msSince(t) << " ms" << Qt::endl;
    // Found by object name, so renaming the view in the dialog would leave this null.
    auto *list = dialog.findChild<QTableView *>(u"personList"_s);
    std::vector<double> screenKeys;
    for (const QString &typed : {u"19999"_s, u"1"_s, u"20000"_s}) {
        QKeyEvent clear(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(list, &clear);
        for (const QChar c : typed) {
            QKeyEvent key(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
            t.start();
            // sendEvent() returns after the key has been handled, and processEvents() then runs
            // what the key left queued, such as repainting; the sample covers both. The event can
            // live on the stack because sendEvent() does not take ownership.
            QApplication::sendEvent(list, &key);
            app.processEvents();
            screenKeys.push_back(msSince(t));
        }
    }
    std::sort(screenKeys.begin(), screenKeys.end());
    out << "Key through the screen: median " << screenKeys[screenKeys.size() / 2] << " ms, slowest "
        << screenKeys.back() << " ms (goal well under 100 ms)" << Qt::endl;
    return 0;
}
