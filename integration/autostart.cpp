#include "integration/autostart.h"

#include "integration/appinfo.h"
#include "store/fileio.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QFile>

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
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Session managers switch an entry off without removing it.
    for (const QByteArray& raw : f.readAll().split('\n')) {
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
    if (on) return store::io::makePath(folder_, err) && store::io::createFile(path(), entry(), err);
    return store::io::removeFile(path(), err);
}

} // namespace rd
