#include "platform/codepage936.h"

#include <windows.h>

namespace rd::codepage936 {

namespace {

constexpr UINT CodePage = 936;

// One character (one UTF-16 unit, or a pair), or '?' when the code page
// lacks it. WC_NO_BEST_FIT_CHARS: no look-alike stands in for a character.
QByteArray encodeOne(QStringView c) {
    char buffer[8];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS,
                                      reinterpret_cast<const wchar_t*>(c.utf16()), int(c.size()),
                                      buffer, sizeof buffer, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return QByteArrayLiteral("?");
    return QByteArray(buffer, n);
}

} // namespace

bool available() {
    CPINFO info{};
    return IsValidCodePage(CodePage) && GetCPInfo(CodePage, &info) && info.MaxCharSize == 2;
}

QByteArray encode(QStringView text) {
    if (text.isEmpty()) return {};
    bool clean = true;
    for (const QChar c : text)
        clean = clean && !c.isSurrogate();
    if (clean) {
        const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
        BOOL usedDefault = FALSE;
        const int size = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
                                             nullptr, 0, nullptr, &usedDefault);
        if (size > 0 && !usedDefault) {
            QByteArray out(size, Qt::Uninitialized);
            WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), out.data(),
                                size, nullptr, nullptr);
            return out;
        }
    }
    // Something cannot be held: character by character, so that each one
    // yields exactly one '?'.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += encodeOne(text.mid(i, 2));
            i += 2;
        } else if (c.isSurrogate()) {
            out += '?';
            ++i;
        } else {
            out += encodeOne(text.mid(i, 1));
            ++i;
        }
    }
    return out;
}

QString decode(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x80) {
            out += QChar(b[i]);
            ++i;
            continue;
        }
        // A one-byte character (0x80) or a lead byte with its trail byte;
        // MB_ERR_INVALID_CHARS turns a pair that is no character into a
        // failure instead of a silent substitute.
        wchar_t wide[2];
        const int take = IsDBCSLeadByteEx(CodePage, b[i]) && i + 1 < n ? 2 : 1;
        const int got = MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS,
                                            reinterpret_cast<const char*>(b + i), take, wide, 2);
        if (got == 1 && !(take == 1 && IsDBCSLeadByteEx(CodePage, b[i]))) {
            out += QChar(wide[0]);
            i += take;
        } else {
            out += QChar(0xFFFD);
            ++i;
        }
    }
    return out;
}

} // namespace rd::codepage936
