/*
 * Loads MAPI32.DLL for the length of one call and passes the message to its MAPISendMail. The MAPI
 * structures hold bare pointers, so send() first narrows each text into a local string and then
 * builds the sender, recipient and file descriptors over them. Those locals must stay alive and
 * unchanged until the call has returned.
 */
#include "SimpleMapi.h"

#include <windows.h>

#include <mapi.h>

namespace {

// Simple MAPI takes texts in the system's code page, which is where a Turkish system keeps
// its letters.
std::string narrow(const std::wstring &text)
{
    if (text.empty())
        return {};
    // The first call only measures, the second writes. The length is given explicitly, so no
    // terminator is counted; std::string keeps its own behind the text. A result of 0 means the
    // conversion failed and gives an empty string.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

// The MAPI fields are pointers to non-const char, hence the modifiable reference. The pointer
// holds only while `value` is neither changed nor destroyed.
char *text(std::string &value)
{
    return value.data();
}

} // namespace

namespace SimpleMapi {

bool send(const SimpleMapiMessage &message, void *parentWindow)
{
    HMODULE library = LoadLibraryW(L"MAPI32.DLL");
    if (!library)
        return false;
    auto sendMail = reinterpret_cast<LPMAPISENDMAIL>(
        reinterpret_cast<void *>(GetProcAddress(library, "MAPISendMail")));
    if (!sendMail) {
        FreeLibrary(library);
        return false;
    }

    std::string originator = narrow(message.originator);
    std::string recipients = narrow(message.recipients);
    std::string subject = narrow(message.subject);
    std::string body = narrow(message.body);
    std::vector<std::string> paths;
    paths.reserve(message.attachments.size());
    for (const std::wstring &path : message.attachments)
        paths.push_back(narrow(path));

    MapiRecipDesc from{};
    from.ulRecipClass = MAPI_ORIG;
    from.lpszName = text(originator);
    from.lpszAddress = text(originator);
    MapiRecipDesc to{};
    to.ulRecipClass = MAPI_TO;
    to.lpszName = text(recipients);
    to.lpszAddress = text(recipients);
    // Pointers into `paths` are taken only now that it is full; adding a path later could move the
    // strings and leave these pointers dangling.
    std::vector<MapiFileDesc> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        files[i].nPosition = ULONG(-1); // attached, not placed in the text
        files[i].lpszPathName = text(paths[i]);
        files[i].lpszFileName = text(paths[i]);
    }

    MapiMessage mail{};
    mail.lpszSubject = text(subject);
    mail.lpszNoteText = text(body);
    mail.lpOriginator = &from;
    mail.nRecipCount = 1;
    mail.lpRecips = &to;
    mail.nFileCount = ULONG(files.size());
    mail.lpFiles = files.empty() ? nullptr : files.data();

    // The first 0 stands for no open session, so MAPI uses one for this call alone.
    sendMail(0, ULONG_PTR(parentWindow), &mail, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    FreeLibrary(library);
    return true;
}

} // namespace SimpleMapi
