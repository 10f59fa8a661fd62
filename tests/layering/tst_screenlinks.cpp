/*
 * Runs real CMake configures over a small generated project to test the rule about which libraries
 * a subsystem's screens may link. The tree is written once to a temporary directory, without the
 * CMakeLists.txt of beta/screens, which beta already adds as a subdirectory. Each data row
 * supplies that file's link list, so it must be written before CMake starts. The row then compares
 * the exit code and the printed messages with the problems it expects. All rows share one source
 * and one build directory.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A tree shaped like the program's: shared widgets, two subsystems with their logic and their
// screens (the first with a paper library of its own that brings widgets), and the shell. The
// second subsystem's screens link what each case adds.
const QList<std::pair<QString, QString>> kTree = {
    {u"CMakeLists.txt"_s, uR"(cmake_minimum_required(VERSION 3.25)
project(links LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Core Widgets PrintSupport)
include(${SCREEN_LINKS_MODULE})
file(WRITE ${CMAKE_BINARY_DIR}/empty.cpp "")
function(lib name)
  add_library(${name} STATIC ${CMAKE_BINARY_DIR}/empty.cpp)
endfunction()
add_subdirectory(ui)
add_subdirectory(alpha)
add_subdirectory(beta)
add_subdirectory(app)
velindo_check_screen_links(SHELL app_screens SHARED ui SHELL_LOGIC app)
)"_s},
    {u"ui/CMakeLists.txt"_s, u"lib(ui)\ntarget_link_libraries(ui PUBLIC Qt6::Widgets)\n"_s},
    {u"alpha/CMakeLists.txt"_s, u"lib(alpha)\ntarget_link_libraries(alpha PUBLIC Qt6::Core)\n"
                                u"add_subdirectory(paper)\nadd_subdirectory(screens)\n"_s},
    {u"alpha/paper/CMakeLists.txt"_s,
     u"lib(alpha_paper)\ntarget_link_libraries(alpha_paper PUBLIC alpha Qt6::PrintSupport)\n"_s},
    {u"alpha/screens/CMakeLists.txt"_s,
     u"lib(alpha_screens)\n"
     u"target_link_libraries(alpha_screens PUBLIC alpha alpha_paper ui Qt6::Widgets)\n"_s},
    {u"beta/CMakeLists.txt"_s,
     u"lib(beta)\ntarget_link_libraries(beta PUBLIC alpha)\nadd_subdirectory(screens)\n"_s},
    {u"app/CMakeLists.txt"_s,
     u"lib(app)\ntarget_link_libraries(app PUBLIC alpha beta)\nadd_subdirectory(screens)\n"_s},
    {u"app/screens/CMakeLists.txt"_s,
     u"lib(app_screens)\n"
     u"target_link_libraries(app_screens PUBLIC app alpha_screens beta_screens ui)\n"_s},
};

// Returns true only if the file opened and took every byte. The count compared is of UTF-8 bytes,
// since a non-ASCII letter takes more than one.
bool write(const QString &path, const QString &text)
{
    // QFile creates no directories, so nested paths such as alpha/paper need theirs made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class TestScreenLinks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void configureNamesEveryForbiddenLink_data();
    void configureNamesEveryForbiddenLink();

private:
    // Both directories live as long as the test object and are removed with it, so a later row
    // reconfigures over the cache of the earlier ones.
    QTemporaryDir m_source;
    QTemporaryDir m_build;
};

void TestScreenLinks::initTestCase()
{
    QVERIFY(m_source.isValid() && m_build.isValid());
    for (const auto &[path, text] : kTree)
        QVERIFY(write(m_source.filePath(path), text));
}

void TestScreenLinks::configureNamesEveryForbiddenLink_data()
{
    QTest::addColumn<QString>("links");
    QTest::addColumn<QStringList>("problems");
    // An empty problem list means the configure must succeed.
    QTest::newRow("own logic, another subsystem's logic, shared widgets and Qt")
        << u"PUBLIC beta alpha ui Qt6::Widgets PRIVATE Qt6::PrintSupport"_s << QStringList();
    QTest::newRow("another subsystem's screens")
        << u"PUBLIC beta ui alpha_screens"_s
        << QStringList{u"beta_screens links alpha_screens, another subsystem's screens"_s};
    QTest::newRow("the shell's logic")
        << u"PUBLIC beta ui app"_s << QStringList{u"beta_screens links app, the shell's logic"_s};
    // A PRIVATE link has to be reported just like a PUBLIC one.
    QTest::newRow("another subsystem's paper, privately")
        << u"PUBLIC beta ui PRIVATE alpha_paper"_s
        << QStringList{u"beta_screens links alpha_paper, which brings widgets of its own"_s};
    // Both messages must come from one configure, so a check that stopped at its first finding
    // would fail here.
    QTest::newRow("two at once")
        << u"PUBLIC beta app PRIVATE alpha_screens"_s
        << QStringList{u"beta_screens links app, the shell's logic"_s,
                       u"beta_screens links alpha_screens, another subsystem's screens"_s};
}

void TestScreenLinks::configureNamesEveryForbiddenLink()
{
    QFETCH(QString, links);
    QFETCH(QStringList, problems);
    // Replaces the previous row's file; the links text carries its own PUBLIC and PRIVATE
    // keywords.
    QVERIFY(write(m_source.filePath(u"beta/screens/CMakeLists.txt"_s),
                  u"lib(beta_screens)\ntarget_link_libraries(beta_screens %1)\n"_s.arg(links)));
    QProcess cmake;
    // CMake prints errors to stderr, and readAll() would return stdout alone without the merge.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(VELINDO_CMAKE),
                {u"-S"_s, m_source.path(), u"-B"_s, m_build.path(),
                 u"-DSCREEN_LINKS_MODULE="_s + QStringLiteral(VELINDO_SCREEN_LINKS_MODULE)});
    // Waits up to two minutes; a CMake that cannot start fails here too.
    QVERIFY(cmake.waitForFinished(120000));
    const QString output = QString::fromUtf8(cmake.readAll());
    // Success is required exactly when no problem is expected, so a forbidden link must stop the
    // configure, not just print.
    QCOMPARE(cmake.exitCode() == 0, problems.isEmpty());
    for (const QString &problem : std::as_const(problems))
        QVERIFY2(output.contains(problem), qPrintable(output));
    // A zero exit code could still come with a printed complaint, so the allowed row also checks
    // for its wording.
    if (problems.isEmpty())
        QVERIFY2(!output.contains(u"links what it may not"_s), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestScreenLinks)
#include "tst_screenlinks.moc"
