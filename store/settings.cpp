/*
 * Reads the settings file as INI text by hand and tells whether a QSettings write may go ahead.
 * Both read() and writable() go through load(), which treats a missing file as empty and otherwise
 * reads it with the MaxFileBytes cap, refusing pipes and devices. read() then requires UTF-8,
 * skips blank and comment lines, and keeps only keys outside any section other than [General].
 */
#include "store/settings.h"

#include "platform/system.h"
#include "store/fileio.h"
#include "store/readfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>

namespace rd::settings {

namespace {

// A value QSettings wrote in quotes (one with a comma, or leading blanks).
QString unquoted(const QString& v) {
    // Inside the quotes a backslash takes the next character literally, so "a\"b" gives a"b. A
    // backslash just before the closing quote is kept as it is.
    if (v.size() < 2 || !v.startsWith(QLatin1Char('"')) || !v.endsWith(QLatin1Char('"'))) return v;
    QString out;
    for (qsizetype i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 2 < v.size()) ++i;
        out += v[i];
    }
    return out;
}

bool load(const QString& path, QByteArray* bytes, QString* why) {
    // A missing file succeeds with no bytes, so read() returns an empty hash and writable()
    // returns true.
    if (!store::io::exists(path)) return true;
    store::Error err;
    if (!store::readWhole(path, MaxFileBytes, bytes, &err)) {
        if (why) *why = err.text();
        return false;
    }
    return true;
}

} // namespace

QString file() {
    return sys::settingsFolder() + QStringLiteral("/Replydeck.conf");
}

QHash<QString, QString> read(const QString& path, QString* why) {
    QHash<QString, QString> values;
    QByteArray bytes;
    if (!load(path, &bytes, why)) return values;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        if (why)
            *why = QCoreApplication::translate("rd::settings",
                                               "The settings file %1 is not UTF-8 text.")
                       .arg(QDir::toNativeSeparators(path));
        return values;
    }
    // Starts true so that keys written before any section header count as [General].
    bool general = true;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            general = line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The line splits at its first '=', so "a=b=c" gives key a with value b=c. A line with no
        // '=' or with an empty key ("=x") is skipped.
        if (!general || eq <= 0) continue;
        // On a repeated key, insert overwrites, so the last line wins.
        values.insert(line.left(eq).trimmed(), unquoted(line.mid(eq + 1).trimmed()));
    }
    return values;
}

bool writable(const QString& path, QString* why) {
    QByteArray bytes;
    return load(path, &bytes, why);
}

} // namespace rd::settings
