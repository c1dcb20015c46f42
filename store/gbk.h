#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 936 conversion. The system's own converter does the work (glibc's
// iconv "CP936", Windows' code page 936); Qt's is used only where the system
// has none and Qt knows "GBK" (Qt built with ICU). Both are reachable here so
// that either can be checked on any machine.
namespace rd::store::gbk {

enum class Backend { Qt, System };

// Whether the backend can convert on this machine.
bool available(Backend backend);
// The backend toGbk() and fromGbk() use.
Backend active();

// Every character that code page 936 cannot hold (lone surrogates and
// characters outside the Basic Multilingual Plane included) becomes exactly
// one '?'.
QByteArray encode(QStringView text, Backend backend);
// Bytes that form no character (a lead byte cut off at the end included)
// become U+FFFD.
QString decode(QByteArrayView bytes, Backend backend);

} // namespace rd::store::gbk
