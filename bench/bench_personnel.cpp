// The bulk allowance against bare insert-and-commit, and the register's quick search keystroke
// by keystroke (held in memory, beside the database's own search), and the register's moves, on
// a register of twenty thousand persons (--people 100000 for the quick search's goal).
//
//   bench_personnel [--people N] [--search-only]
//
// The database is made in a temporary folder under /tmp.

#include "BenchDatabase.h"
#include "BulkAllowance.h"
#include "Clock.h"
#include "ConsoleDialogs.h"
#include "PersonnelRegister.h"
#include "ProcessMemory.h"
#include "RecordScreen.h"
#include "RegisterQuickSearch.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);
// The rows a register list shows at once, and reads at a time.
constexpr int kScreenful = 100;

const QStringList kFirstNames{u"AYŞE"_s,    u"MEHMET"_s, u"İSMAİL"_s, u"IŞIL"_s,  u"ZEYNEP"_s,
                              u"MUSTAFA"_s, u"FATMA"_s,  u"ALİ"_s,    u"EMİNE"_s, u"HÜSEYİN"_s};
const QStringList kSurnames{u"YILMAZ"_s, u"KAYA"_s,  u"DEMİR"_s,  u"ŞAHİN"_s,  u"ÇELİK"_s,
                            u"YILDIZ"_s, u"AYDIN"_s, u"ÖZTÜRK"_s, u"ARSLAN"_s, u"DOĞAN"_s};

// Writes the register in one unit of work with one commit. SIRA, UYENO and KARTNO are all the
// person's running number, so the moves and number searches below know whom to expect.
bool fill(QSqlDatabase &db, int people)
{
    UnitOfWork uow(db);
    QSqlQuery insert = uow.prepare(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI,"
                                   " GRUBU) VALUES (?, ?, ?, ?, ?, 'Velindo', ?)"_s);
    for (int i = 1; i <= people; ++i) {
        insert.bindValue(0, double(i));
        insert.bindValue(1, QString::number(i));
        insert.bindValue(2, i);
        // The last digit picks the first name and the tens digit the surname: person 12 is İSMAİL
        // KAYA. Every tenth person is an AYŞE, 2,000 of 20,000.
        insert.bindValue(3, kFirstNames.at(i % kFirstNames.size()));
        insert.bindValue(4, kSurnames.at((i / 10) % kSurnames.size()));
        insert.bindValue(5, i % 2 ? u"A Grubu"_s : u"B Grubu"_s);
        if (!uow.exec(insert))
            break;
    }
    // The grant in main names this row, "Sabah", as its account.
    const bool account = uow.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS)"
                                  " VALUES (1, 'Sabah', '08:00:00', '12:00:00')"_s);
    if (!account || !uow.commit()) {
        out << "fill failed: " << uow.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// Collects the times of one kind of step in milliseconds.
struct Timing
{
    std::vector<double> ms;
    double totalMs = 0;
    void add(double value)
    {
        ms.push_back(value);
        totalMs += value;
    }
    // 500 rows in 250 ms give 2,000 a second. With nothing timed the result is 0 instead of a
    // division by zero.
    double rate() const { return totalMs > 0 ? 1000.0 * double(ms.size()) / totalMs : 0; }
    // Sorts the times in place, so their order of arrival is lost after the first call. p must lie
    // between 0 and 1; the index is cut to a whole number, so the median of four values is the
    // second. The empty check also guards size() - 1, which would wrap around on an unsigned zero.
    double percentile(double p)
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[size_t(p * double(ms.size() - 1))];
    }
};

// The same row the grant writes, with nothing read before it.
bool bareInsert(QSqlDatabase &db, int kartId)
{
    // Each row has its own unit of work and commit, so the rate includes the price of committing.
    UnitOfWork uow(db);
    return uow.exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, BASSAAT, BITSAAT,"
                    " MIKTAR) VALUES (?, ?, ?, 'Bare', ?, ?, 1)"_s,
                    {kartId, QDate(2024, 3, 1), QDate(2024, 3, 31), QTime(8, 0), QTime(12, 0)})
           && uow.commit();
}

} // namespace

// Runs the grant, the searches, the moves and the saves on one database, in that order. From the
// grant's rows on, most failed steps are counted instead of stopping the run, and any failure
// makes the exit code 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption peopleOption(u"people"_s, u"persons in the register"_s, u"N"_s,
                                          u"20000"_s);
    const QCommandLineOption searchOnlyOption(u"search-only"_s, u"skip the bulk allowance"_s);
    parser.addOptions({peopleOption, searchOnlyOption});
    parser.addHelpOption();
    parser.process(app);
    const int people = std::max(1, parser.value(peopleOption).toInt());

    QTemporaryDir folder(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    QSqlDatabase db = createBenchDatabase(folder.filePath(u"DERNAMO.GDB"_s), out);
    if (!db.isOpen() || !fill(db, people))
        return 1;
    out << Qt::fixed << qSetRealNumberPrecision(1);

    // Blocks of each kind in turn, so that both rates see the same state of the disk.
    BulkAllowance grant(db);
    BulkAllowanceInput input;
    input.fromDate = u"01.03.2024"_s;
    input.toDate = u"31.03.2024"_s;
    input.account = u"Sabah"_s;
    QElapsedTimer t;
    t.start();
    QString error;
    // The selection runs even with --search-only; that option skips just the writing.
    if (!grant.start(input, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    const double selectMs = double(t.nsecsElapsed()) / 1e6;
    Timing granted, bare;
    int failures = 0;
    const int block = 500;
    // Blocks of 500 granted rows and 500 bare ones alternate until the grant is done. The bare
    // rows go to KARTID 0 to 499 in every block, so those low numbers gather more allowances than
    // the rest, which the register moves later read.
    while (!parser.isSet(searchOnlyOption) && !grant.isDone()) {
        for (int i = 0; i < block && !grant.isDone(); ++i) {
            t.start();
            if (!grant.writeNext(&error))
                ++failures;
            granted.add(double(t.nsecsElapsed()) / 1e6);
        }
        for (int i = 0; i < block; ++i) {
            t.start();
            if (!bareInsert(db, i))
                ++failures;
            bare.add(double(t.nsecsElapsed()) / 1e6);
        }
    }
    out << "Register: " << people << " persons" << Qt::endl;
    // With --search-only both rates are 0, and the percentage below would divide by zero.
    if (!parser.isSet(searchOnlyOption)) {
        out << "Bulk allowance: selection " << selectMs << " ms, " << granted.rate()
            << " rows/s, whole grant " << granted.totalMs / 1000.0 << " s" << Qt::endl;
        out << "Bare insert and commit: " << bare.rate() << " rows/s (grant at "
            << 100.0 * granted.rate() / bare.rate() << " % of bare)" << Qt::endl;
    }

    ConsoleDialogs dialogs(out);
    Clock clock;
    PersonnelRegister reg(db, dialogs, clock);
    // Typing into "Arama", as the screen does per keystroke: the register held in memory is
    // searched, its first screenful shown and its first person made current with the
    // allowances and passages. Every prefix of each word is one keystroke, and clearing the
    // box. The same keys through the database's own search (a read and sort of the register
    // per key) are timed beside it.
    const qint64 rssBefore = ProcessMemory::rssKiB();
    t.start();
    RegisterQuickSearch::Register held;
    if (!held.read(db, &error))
        ++failures;
    const double heldMs = double(t.nsecsElapsed()) / 1e6;
    const double heldMiB = double(ProcessMemory::rssKiB() - rssBefore) / 1024.0;
    t.start();
    if (!held.readPerson(db, double(people / 2), &error)) // as after a save
        ++failures;
    const double onePersonMs = double(t.nsecsElapsed()) / 1e6;
    // The words cover digits, Turkish letters, the SQL wildcards % and _, which must match only
    // themselves, and "qq", which is in none of the names. Their prefixes make 26 keystrokes.
    const QStringList words{u"12345"_s, u"ayşe"_s, u"şahin"_s, u"hüseyin"_s, u"%_x"_s, u"qq"_s};
    Timing keystrokes, inDatabase;
    QString worstKey;
    double worstMs = -1;
    for (const QString &word : words) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            // "şahin" has to become "ŞAHİN" with a dotted İ to match the stored surname.
            const QString typed = RegisterQuickSearch::turkishUpper(word.left(n));
            t.start();
            const QList<int> places = held.find(typed);
            QList<RegisterPerson> screenful;
            // find returns the places of all matches, but only the first hundred are turned into
            // persons, as a list on screen would need.
            for (int i = 0; i < std::min<qsizetype>(places.size(), kScreenful); ++i)
                screenful.append(held.person(places.at(i)));
            // An empty result passes a null value, as there is no first person to make current.
            const bool shown = reg.setSearch(typed, screenful.isEmpty() ? QVariant()
                                                                        : screenful.first().sira);
            reg.passages();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            t.start();
            // Limited to the same screenful, so that both ways do like work and their results can
            // be compared.
            const auto fromDatabase = RegisterQuickSearch::find(db, typed, &error, 0, kScreenful);
            const bool shownBefore = reg.setSearch(typed);
            reg.passages();
            const double beforeMs = double(t.nsecsElapsed()) / 1e6;
            // Both searches must give the same persons in the same order. The comparison lies
            // outside both timings.
            if (!shown || !fromDatabase || !shownBefore || *fromDatabase != screenful)
                ++failures;
            keystrokes.add(ms);
            inDatabase.add(beforeMs);
            // Starting from -1 makes the first key the worst so far; on a tie the earlier key
            // stays.
            if (ms > worstMs) {
                worstMs = ms;
                worstKey = word.left(n);
            }
            out << "  \"" << word.left(n) << "\": " << places.size() << " persons, " << ms
                << " ms (database search " << beforeMs << " ms)" << Qt::endl;
        }
    }
    // Clearing the box lists the whole register, so it is timed apart and does not enter the
    // keystroke median.
    t.start();
    const QList<int> everybody = held.find(QString());
    if (!reg.setSearch(QString(), everybody.isEmpty() ? QVariant() : held.person(0).sira))
        ++failures;
    const double clearMs = double(t.nsecsElapsed()) / 1e6;
    out << "Quick search: register held in " << heldMs << " ms, " << heldMiB
        << " MiB, one person read again in " << onePersonMs << " ms; median "
        << keystrokes.percentile(0.5) << " ms, worst key \"" << worstKey << "\" " << worstMs
        << " ms (goal <= 20 ms at 100000 persons); cleared " << everybody.size() << " persons in "
        << clearMs << " ms" << Qt::endl;
    out << "  database search per key instead: median " << inDatabase.percentile(0.5)
        << " ms, slowest " << inDatabase.percentile(1.0) << " ms" << Qt::endl;
    out << "| quick search per key at " << people << " persons, worst key | " << worstMs
        << " ms (database search " << inDatabase.percentile(1.0) << " ms) | <= 20 ms at 100000 |"
        << Qt::endl;

    // The register's moves: each reads one person, the person's allowances and passages.
    Timing moves, forwards, backwards, chosen;
    // Files each time under its own kind and under all moves together. A step that returns false
    // counts as a failure.
    auto move = [&](Timing &kind, const std::function<bool()> &step) {
        t.start();
        const bool moved = step();
        reg.passages(); // the passage page is filled on every move too
        const double ms = double(t.nsecsElapsed()) / 1e6;
        moves.add(ms);
        kind.add(ms);
        if (!moved)
            ++failures;
    };
    move(forwards, [&] { return reg.open() && reg.hasPerson(); });
    // Running off the end of the register would count as failures, so --people should stay above
    // 200.
    for (int i = 0; i < 200; ++i)
        move(forwards, [&] { return reg.next(); });
    move(backwards, [&] { return reg.last(); });
    for (int i = 0; i < 200; ++i)
        move(backwards, [&] { return reg.previous(); });
    // Multiplying by a prime scatters the jumps and the remainder plus 1 stays within 1 to people:
    // with 20,000 persons the first three are 7920, 15839 and 3758.
    for (int i = 1; i <= 200; ++i)
        move(chosen, [&] { return reg.goTo(double((i * 7919) % people + 1)); });
    // With a search typed the moves visit only what it finds: a common name and a rare number.
    Timing narrowed;
    for (const QString &typed : {u"AYŞE"_s, u"1999"_s}) {
        reg.setSearch(typed);
        for (int i = 0; i < 30; ++i) {
            t.start();
            const bool moved = i == 0 ? reg.first() : reg.next();
            narrowed.add(double(t.nsecsElapsed()) / 1e6);
            // Running out of matches is the normal end for the rare number, so it is not a failure
            // here; the move that found nobody is still timed.
            if (!moved)
                break;
        }
    }
    // Takes the search off again, so the saves are timed on the whole register.
    reg.setSearch(QString());
    Timing saves;
    for (int i = 0; i < 20; ++i) {
        // The text differs each round, so every post has a changed value to write.
        reg.persons().setValue(u"ACIKLAMA"_s, u"not %1"_s.arg(i));
        t.start();
        if (!reg.persons().post())
            ++failures;
        saves.add(double(t.nsecsElapsed()) / 1e6);
    }
    out << "Register moves (first, next, last, previous, chosen in the list): median "
        << moves.percentile(0.5) << " ms, slowest " << moves.percentile(1.0)
        << " ms (goal well under 100 ms); a save " << saves.percentile(0.5) << " ms" << Qt::endl;
    out << "  medians: forwards " << forwards.percentile(0.5) << " ms, backwards "
        << backwards.percentile(0.5) << " ms, chosen in the list " << chosen.percentile(0.5)
        << " ms" << Qt::endl;
    out << "  with a search typed: median " << narrowed.percentile(0.5) << " ms, slowest "
        << narrowed.percentile(1.0) << " ms per move" << Qt::endl;
    if (failures)
        out << failures << " failures; last: " << error << Qt::endl;
    return failures ? 1 : 0;
}
