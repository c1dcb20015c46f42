/*
 * Turns an OS error code into the system's own message text, so tests can match the reasons the
 * file layer reports.
 */
#include "testsupport.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstring>
#endif

namespace rd::test {

QString systemReason(int posixError, unsigned long windowsError) {
#ifdef Q_OS_WIN
    Q_UNUSED(posixError)
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, windowsError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW answers the number of characters, or 0 on failure, which gives an empty
    // reason; trimming drops the trailing line break.
    QString reason = n ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text) LocalFree(text);
    // A Western or an ideographic full stop ends the message; one is chopped.
    if (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QChar(0x3002))) reason.chop(1);
    return reason;
#else
    Q_UNUSED(windowsError)
    return QString::fromLocal8Bit(std::strerror(posixError));
#endif
}

} // namespace rd::test
