#pragma once

// The process-wide side of Firebird's client library.
namespace FirebirdClient {

// Makes the client set itself up now rather than at the first real attach. On that first use it
// puts handlers of its own in place for SIGINT and SIGTERM (they shut every connection down and
// leave the program running), so a program with handlers of its own calls this first and
// installs them afterwards. Costs one failed attach to a file that does not exist. The client
// reads FIREBIRD and FIREBIRD_LOCK then, once: FirebirdEnvironment::prepare() comes before.
void initialise();

// True once initialise() ran in this process.
bool isInitialised();

} // namespace FirebirdClient
