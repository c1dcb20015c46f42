#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 936 (GBK) as the operating system converts it: glibc's iconv
// "CP936" on Linux, the system's own code page 936 tables on Windows (where
// it is the ANSI code page of Simplified-Chinese systems).
namespace rd::codepage936 {

// Whether the system can convert at all.
bool available();
// Every character that code page 936 cannot hold (lone surrogates and
// characters outside the Basic Multilingual Plane included) becomes exactly
// one '?'.
QByteArray encode(QStringView text);
// Bytes that form no character (a lead byte cut off at the end included)
// become U+FFFD, one for each byte that starts none.
QString decode(QByteArrayView bytes);

} // namespace rd::codepage936
