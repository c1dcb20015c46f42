#include "integration/autostart.h"

#include "integration/appinfo.h"
#include "store/fileio.h"
#include "store/namedfile.h"
#include "store/readfile.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace rd {

Autostart::Autostart() : Autostart(defaultFolder(), QCoreApplication::applicationFilePath()) {}

Autostart::Autostart(QString folder, QString program)
    : folder_(std::move(folder)), program_(std::move(program)) {
    while (folder_.size() > 1 && folder_.endsWith(QLatin1Char('/')))
        folder_.chop(1);
}

QString Autostart::defaultFolder() {
    return sys::autostartFolder();
}

QString Autostart::path() const {
    if (sys::loginStartInList()) return sys::loginStartEntry();
    return folder_ + QLatin1Char('/') + appinfo::id() + QStringLiteral(".desktop");
}

bool Autostart::isOn() const {
    if (sys::loginStartInList()) return sys::loginStartOn(program_);
    QByteArray text;
    // An entry is a few hundred bytes; read by the rule of every file.
    if (!store::readWhole(path(), 64 * 1024, &text, nullptr)) return false;
    // Session managers switch an entry off without removing it.
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

QString Autostart::execArgument(const QString& program) {
    // Desktop entry rules: an argument with a reserved character is quoted,
    // and inside the quotes " ` $ \ take a backslash; the value as a whole
    // then doubles every backslash, and a literal % is written %%.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = program.isEmpty();
    for (QChar c : program)
        quote = quote || reserved.contains(c);
    QString arg;
    if (quote) {
        arg += QLatin1Char('"');
        for (QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = program;
    }
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return arg;
}

QByteArray Autostart::entry() const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Replydeck\n"
                                  "Comment=Canned replies for shop chat, pasted with one click\n"
                                  "Comment[zh_CN]=网店客服快捷回复短语面板\n"
                                  "Icon=%1\n"
                                  "Exec=%2 --at-login\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(appinfo::id(), execArgument(program_));
    return text.toUtf8();
}

bool Autostart::set(bool on, store::Error* err) {
    if (sys::loginStartInList()) {
        QString reason;
        if (sys::setLoginStart(on, program_, &reason)) return true;
        if (err) {
            err->path = path();
            err->reason = reason;
            err->action = on ? QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"))
                             : QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "remove"));
        }
        return false;
    }
    if (on) {
        // An Exec line is one line of UTF-8: a path with a line break or tab
        // (which desktop-file-validate rejects), or one whose bytes are not
        // UTF-8 (known to Qt only as an empty or mangled name), cannot be
        // written so that the session starts this program.
        static const QRegularExpression unfit(QStringLiteral("[\\n\\r\\t\\x{FFFD}]"));
        if (program_.isEmpty() || program_.contains(unfit)) {
            if (err) {
                *err = store::io::errorFor(path(), QStringLiteral("create"), EINVAL);
                err->action = QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create"));
                err->reason =
                    QCoreApplication::translate(
                        "rd::store::Error",
                        "the program's path \"%1\" holds a line break, a tab or bytes that are "
                        "not UTF-8, which a start-at-login entry cannot hold; move the program "
                        "to a plain path")
                        .arg(program_);
            }
            return false;
        }
        store::Written how;
        return store::io::makePath(folder_, err) && store::writeNamed(path(), entry(), &how, err);
    }
    // No folder (or a file where it should be) holds no entry either.
    return store::io::removeFile(path(), err);
}

} // namespace rd
