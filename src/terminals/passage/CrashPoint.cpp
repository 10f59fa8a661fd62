/*
 * Counts the calls of reach and ends the process at the one whose number the environment gives.
 */
#include "CrashPoint.h"

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace CrashPoint {

namespace {
int target()
{
    static const int n = qEnvironmentVariableIntValue("VELINDO_CRASH_AT");
    return n;
}
int reached = 0;
} // namespace

void reach(const char *where)
{
    if (target() <= 0)
        return;
    if (++reached == target()) {
        std::fprintf(stderr, "crash point %d: %s\n", reached, where);
        std::fflush(stderr);
        // Runs no destructors or exit handlers, so open work stays unfinished.
        _exit(86);
    }
}

} // namespace CrashPoint
