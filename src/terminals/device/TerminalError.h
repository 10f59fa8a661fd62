#pragma once

#include <QString>

// Error codes that ReadLastError reports. Negative codes arise on our side of the line; positive
// codes are the terminal's own error replies, passed on unchanged.
namespace TerminalError {
enum Code : int {
    None = 0,
    NotConnected = -1,   // no link open, or it was closed after an earlier failure
    ConnectFailed = -2,  // refused, unreachable or not answering within the connect timeout
    Timeout = -3,        // no reply within the request timeout; the link is closed
    ConnectionLost = -4, // the terminal closed the connection
    BadReply = -5,       // a reply that does not follow the protocol; the link is closed
    NoSerialPort = -6,   // the serial device cannot be opened

    // Error replies of the terminal.
    UnknownOperation = 1,
    BadRequest = 2,     // a field is missing or of the wrong kind
    NotFound = 3,       // no such user, template or enrolment item
    MalformedFrame = 4, // the frame is not a JSON object
    FrameTooLarge = 5,  // the declared length exceeds the limit; the connection is closed
    NoData = 6,         // nothing to deliver (no unread records, no buffer loaded)
    WrongFamily = 7,    // the peer speaks the other terminal family
    Refused = 8,        // the terminal would not do it now (its log was not let go)
};

// A short Turkish explanation of `code`, for the operator.
QString text(int code);
} // namespace TerminalError
