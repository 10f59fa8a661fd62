/*
 * Maps an error code, ours or the terminal's, to the sentence shown to the operator.
 */
#include "TerminalError.h"

using namespace Qt::StringLiterals;

// Takes an int and not the enum, because a terminal's reply may carry a code that the enum does
// not list.
QString TerminalError::text(int code)
{
    switch (code) {
    case None:
        // No error gives an empty text.
        return QString();
    case NotConnected:
        return u"Cihaza bağlı değil."_s;
    case ConnectFailed:
        return u"Cihaza bağlanılamadı."_s;
    case Timeout:
        return u"Cihaz zamanında yanıt vermedi; bağlantı kapatıldı."_s;
    case ConnectionLost:
        return u"Cihazla bağlantı koptu."_s;
    case BadReply:
        return u"Cihazdan bozuk yanıt geldi; bağlantı kapatıldı."_s;
    case NoSerialPort:
        return u"Seri port açılamadı."_s;
    case UnknownOperation:
        return u"Cihaz bu işlemi tanımıyor."_s;
    case BadRequest:
        return u"Cihaz isteği geçersiz buldu."_s;
    case NotFound:
        return u"Cihazda böyle bir kayıt yok."_s;
    case MalformedFrame:
        return u"Cihaz isteği okuyamadı."_s;
    case FrameTooLarge:
        return u"İstek çok büyük."_s;
    case NoData:
        return u"Cihazda okunacak kayıt yok."_s;
    case WrongFamily:
        return u"Cihaz başka bir cihaz ailesinden."_s;
    case Refused:
        return u"Cihaz kayıtlarını bırakmadı."_s;
    }
    // Reached for codes without a case: 42 becomes "Cihaz hatası 42.", so the number is not lost.
    return u"Cihaz hatası %1."_s.arg(code);
}
