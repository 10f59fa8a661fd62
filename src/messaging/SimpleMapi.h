#pragma once

#include <string>
#include <vector>

// A prepared message for Windows' simple mail interface, in wide text; no Qt here, so the file
// builds against the platform's own headers alone.
struct SimpleMapiMessage
{
    std::wstring originator;
    std::wstring recipients; // one primary recipient: the joined address string
    std::wstring subject;
    std::wstring body;
    std::vector<std::wstring> attachments; // full paths
};

namespace SimpleMapi {

// Opens the message in the user's mail program (log on with a user interface and show the send
// dialog), `parentWindow` its owner. False when the system has no simple mail interface; the
// mail program's own answer is not looked at.
bool send(const SimpleMapiMessage &message, void *parentWindow);

} // namespace SimpleMapi
