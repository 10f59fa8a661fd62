#pragma once

// Checkpoints on the road from a terminal's log to a committed passage. When the environment
// variable VELINDO_CRASH_AT is N, the process ends at once (as if killed) on reaching the Nth
// checkpoint; tests use it to prove that no record is lost or recorded twice whenever the
// program dies. Without the variable a checkpoint costs one comparison.
namespace CrashPoint {

void reach(const char *where);

} // namespace CrashPoint
