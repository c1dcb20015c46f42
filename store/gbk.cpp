#include "store/gbk.h"

#include "platform/codepage936.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

namespace rd::store::gbk {

namespace {

constexpr char QtName[] = "GBK";

// ---- Qt (ICU) ----

QByteArray encodeOneQt(QStringView character) {
    // A fresh encoder each time: hasError() survives resetState() in Qt 6.4.
    QStringEncoder encoder(QtName);
    QByteArray bytes = encoder(character);
    if (encoder.hasError() || bytes.isEmpty()) return QByteArrayLiteral("?");
    return bytes;
}

QByteArray encodeQt(QStringView text) {
    {
        QStringEncoder encoder(QtName);
        QByteArray bytes = encoder(text);
        // A high surrogate at the very end is held back as pending input and
        // never reported, so that case takes the careful road as well.
        if (!encoder.hasError() && (text.isEmpty() || !text.back().isHighSurrogate())) return bytes;
    }
    // Something could not be converted: go character by character so that
    // each one that code page 936 lacks yields exactly one '?', whatever the
    // converter substitutes for it.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += encodeOneQt(text.mid(i, 2));
            i += 2;
        } else if (c.isSurrogate()) {
            out += '?';
            ++i;
        } else {
            out += encodeOneQt(text.mid(i, 1));
            ++i;
        }
    }
    return out;
}

QString decodeQt(QByteArrayView bytes) {
    thread_local QStringDecoder decoder(QtName, QStringConverter::Flag::Stateless);
    // The converter drops a lead byte that ends the input without a word. A
    // trailing blank (never a trail byte) makes it an invalid sequence, which
    // decodes to U+FFFD like any other; the blank is removed again.
    QByteArray padded;
    padded.reserve(bytes.size() + 1);
    padded.append(bytes);
    padded.append(' ');
    QString text = decoder(padded);
    Q_ASSERT(text.endsWith(QLatin1Char(' ')));
    text.chop(1);
    return text;
}

} // namespace

bool available(Backend backend) {
    if (backend == Backend::Qt)
        return QStringEncoder(QtName).isValid() && QStringDecoder(QtName).isValid();
    return codepage936::available();
}

Backend active() {
    // The system's converter first: Qt's loads ICU's tables (over 1 MiB
    // resident) for what glibc and Windows do with a small table of their own.
    static const Backend backend = available(Backend::System) ? Backend::System : Backend::Qt;
    return backend;
}

QByteArray encode(QStringView text, Backend backend) {
    return backend == Backend::Qt ? encodeQt(text) : codepage936::encode(text);
}

QString decode(QByteArrayView bytes, Backend backend) {
    return backend == Backend::Qt ? decodeQt(bytes) : codepage936::decode(bytes);
}

} // namespace rd::store::gbk
