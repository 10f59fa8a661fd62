// A desk's screen that has borrowed one terminal, in a process of its own, for the tests that
// kill such a desk: loan_desk SETTINGS-FILE ADDRESS. Prints "borrowed ADDRESS" once the holder
// let the terminal go (or "refused: why", exit 1), then keeps it until a line arrives on the
// standard input, gives it back, prints "given back" and exits 0.
#include "AppSettings.h"
#include "DataModule.h"
#include "FirebirdEnvironment.h"
#include "TerminalLoanDesk.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (app.arguments().size() != 3) {
        out << "usage: loan_desk SETTINGS-FILE ADDRESS" << Qt::endl;
        return 2;
    }
    AppSettings settings(app.arguments().at(1));
    DataModule dm(settings);
    QString error;
    if (!FirebirdEnvironment::prepare(settings.databasePath(), &error) || !dm.open(&error)) {
        out << "refused: " << error << Qt::endl;
        return 1;
    }
    TerminalLoanDesk desk({[&dm] { return dm.database(); }, {}, {}});
    const QString address = app.arguments().at(2);
    if (!desk.borrow(address, &error)) {
        out << "refused: " << error << Qt::endl;
        return 1;
    }
    out << "borrowed " << address << Qt::endl;
    char line[16];
    if (std::fgets(line, sizeof line, stdin)) {
        desk.giveBackAll();
        out << "given back" << Qt::endl;
    }
    return 0;
}
