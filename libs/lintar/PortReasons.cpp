/*
 * Turns error codes and measured byte counts and times into the sentence shown to the user. Each
 * fixed reason goes through PortReason, which prefers the language file's text and then puts the
 * numbers in. UsbReason passes most of its known codes on as errno values, so a busy or missing
 * device reads the same whichever interface reported it. Nothing is stored between calls.
 */
#include "libs/lintar/PortReasons.h"

#include "core/mdlFunction.h"

#include <cerrno>
#include <cstring>
#include <libusb.h>

QString PortReason(const char* key, const char* english, const QStringList& args) {
    // Trimming makes a text of blanks alone count as missing, so the English is used for it too.
    QString text = CurrentLangText(key).trimmed();
    if (text.isEmpty()) text = QString::fromUtf8(english);
    // Places are filled in rising order over the whole text, so an argument that itself held "{1}"
    // would be filled again by the next round. The callers here pass only plain numbers.
    for (int i = 0; i < args.size(); ++i)
        text.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), args[i]);
    return text;
}

QString ErrnoReason(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
        return PortReason("Lang_Port_NoAccess", "permission denied");
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return PortReason("Lang_Port_NoDevice", "no such device");
    case EBUSY:
        return PortReason("Lang_Port_Busy", "the device is in use by another program");
    case ECONNREFUSED:
        return PortReason("Lang_Port_Refused", "the connection was refused");
    case ETIMEDOUT:
        return PortReason("Lang_Port_TimedOut", "the connection timed out");
    case ENETUNREACH:
    case EHOSTUNREACH:
        return PortReason("Lang_Port_Unreachable", "the address cannot be reached");
    case ECONNRESET:
    case EPIPE:
        return PortReason("Lang_Port_Lost", "connection lost");
    case EIO:
        return PortReason("Lang_Port_IoError", "input/output error");
    default:
        // strerror() words its text in the locale's encoding, hence fromLocal8Bit and not UTF-8.
        return QString::fromLocal8Bit(strerror(err));
    }
}

QString UsbReason(int err) {
    switch (err) {
    case LIBUSB_ERROR_ACCESS:
        return ErrnoReason(EACCES);
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return ErrnoReason(ENODEV);
    case LIBUSB_ERROR_BUSY:
        return ErrnoReason(EBUSY);
    case LIBUSB_ERROR_TIMEOUT:
        return PortReason("Lang_Port_NoAnswer", "the printer did not answer in time");
    case LIBUSB_ERROR_IO:
        return ErrnoReason(EIO);
    default:
        return QString::fromLatin1(libusb_strerror(err));
    }
}

QString WriteStallText(const QString& name, int taken, int count, int64_t idleMs) {
    // The two sentences number their places differently: {1} is the idle time here but the byte
    // count below, so a translation must keep to its own key's numbering. With taken 120, count
    // 500 and idleMs 3000 the second gives "took 120 of 500 bytes, then nothing for 3000 ms".
    if (taken == 0)
        return name + QStringLiteral(": ") +
               PortReason("Lang_Port_TookNone", "the printer took none of {0} bytes in {1} ms",
                          {QString::number(count), QString::number(idleMs)});
    return name + QStringLiteral(": ") +
           PortReason("Lang_Port_TookSome", "the printer took {0} of {1} bytes, then nothing for {2} ms",
                      {QString::number(taken), QString::number(count), QString::number(idleMs)});
}

QString SilentReason(int64_t ms) {
    return PortReason("Lang_Port_Silent", "the printer did not answer within {0} ms", {QString::number(ms)});
}

QString LateReason(int64_t ms) {
    return PortReason("Lang_Port_Late", "the printer answered too late, after more than {0} ms",
                      {QString::number(ms)});
}

QString PartReason(int got, int count, int64_t ms) {
    return PortReason("Lang_Port_Part", "the printer answered only {0} of {1} bytes within {2} ms",
                      {QString::number(got), QString::number(count), QString::number(ms)});
}
