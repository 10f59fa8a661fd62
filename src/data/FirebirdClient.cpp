/*
 * Triggers the client library's set-up through one throwaway attach, at most once per process.
 */
#include "FirebirdClient.h"

#include <ibase.h>

#include <atomic>

namespace FirebirdClient {

namespace {
std::atomic_bool initialised{false};
} // namespace

void initialise()
{
    // exchange() returns the old value, so of several threads calling together one alone goes on
    // to the attach.
    if (initialised.exchange(true))
        return;
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    const char dpb[] = {isc_dpb_version1};
    // Zero means the attach succeeded; the handle must then be released.
    if (!isc_attach_database(status, 0, "/nonexistent/velindo-client-setup.fdb", &handle,
                             short(sizeof dpb), dpb)) {
        ISC_STATUS_ARRAY ignored;
        isc_detach_database(ignored, &handle);
    }
}

bool isInitialised()
{
    return initialised;
}

} // namespace FirebirdClient
