#include "platform/codepage936.h"

#include <QList>
#include <QtEndian>

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace rd::codepage936 {

namespace {

constexpr char IconvName[] = "CP936";

const iconv_t NoIconv = reinterpret_cast<iconv_t>(std::intptr_t{-1});

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd_ != NoIconv) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != NoIconv; }
    // One iconv(3) call; returns false with errno set on failure.
    bool convert(char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
        return iconv(cd_, in, inLeft, out, outLeft) != static_cast<std::size_t>(-1);
    }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// One converter each way per thread, opened once: opening one loads the
// system's conversion modules, which costs far more than a phrase's text.
Iconv& encoder() {
    thread_local Iconv cd(IconvName, "UTF-32LE");
    if (cd.ok()) cd.reset();
    return cd;
}

Iconv& decoder() {
    thread_local Iconv cd("UTF-16LE", IconvName);
    if (cd.ok()) cd.reset();
    return cd;
}

QByteArray encodeIconv(QStringView text) {
    Iconv& cd = encoder();
    QByteArray out;
    out.reserve(text.size() * 2);
    // toUcs4() turns lone surrogates into U+FFFD, which code page 936 lacks,
    // so they come out as '?' like any other character it cannot hold.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint cp : codePoints) {
        if (!cd.ok()) { // no converter at all: keep ASCII, nothing else
            out += cp < 0x80 ? static_cast<char>(cp) : '?';
            continue;
        }
        char in[4];
        qToLittleEndian<quint32>(cp, in);
        char buf[8];
        char* inPtr = in;
        std::size_t inLeft = sizeof in;
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        if (cd.convert(&inPtr, &inLeft, &outPtr, &outLeft) && outPtr != buf) {
            out.append(buf, outPtr - buf);
        } else {
            out += '?';
            cd.reset();
        }
    }
    return out;
}

QString decodeIconv(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    Iconv& cd = decoder();
    if (!cd.ok()) {
        for (const char b : bytes)
            out += static_cast<unsigned char>(b) < 0x80 ? QChar(QLatin1Char(b)) : QChar(0xFFFD);
        return out;
    }
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = std::size_t(bytes.size());
    while (inLeft > 0) {
        char buf[512];
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        const bool ok = cd.convert(&in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        for (const char* p = buf; p + 1 < outPtr; p += 2)
            out += QChar(qFromLittleEndian<quint16>(p));
        if (!ok && error != E2BIG) {
            // EILSEQ, or EINVAL for a lead byte cut off at the end: that
            // byte starts no character.
            out += QChar(0xFFFD);
            ++in;
            --inLeft;
            cd.reset();
        }
    }
    return out;
}

} // namespace

bool available() {
    return Iconv(IconvName, "UTF-32LE").ok() && Iconv("UTF-16LE", IconvName).ok();
}

QByteArray encode(QStringView text) {
    return encodeIconv(text);
}

QString decode(QByteArrayView bytes) {
    return decodeIconv(bytes);
}

} // namespace rd::codepage936
