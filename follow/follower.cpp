#include "follow/follower.h"

#include "store/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace rd::follow {

namespace {

const QString SettingKey = QStringLiteral("followChatWindow");

// The context lupdate gives the texts of Follower's members.
QString tr(const char* text) {
    return QCoreApplication::translate("rd::follow::Follower", text);
}

} // namespace

Follower::Follower(Desktop& desk, const store::Store& store, const QString& settingsFile,
                   Notify tell)
    : desk_(desk), store_(store), settingsFile_(settingsFile), tell_(std::move(tell)) {}

void Follower::loadSettings() {
    enabled_ = true;
    const QString& settingsFile = settingsFile_;
    if (settingsFile.isEmpty()) return;
    QString why;
    const QString v = settings::read(settingsFile, &why).value(SettingKey);
    if (!why.isEmpty()) qWarning("Replydeck: %s The defaults hold.", qPrintable(why));
    // Anything but a plain false keeps the default.
    enabled_ = v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool Follower::setEnabled(bool on, QString* why) {
    enabled_ = on;
    const QString& settingsFile = settingsFile_;
    if (settingsFile.isEmpty()) return true;
    QString damage;
    if (settings::writable(settingsFile, &damage)) {
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        QSettings s(settingsFile, QSettings::IniFormat);
        s.setValue(SettingKey, on);
        s.sync();
        if (s.status() == QSettings::NoError) return true;
    }
    if (why)
        *why = tr("The setting could not be stored in %1; it holds until Replydeck is closed.")
                   .arg(QDir::toNativeSeparators(settingsFile));
    return false;
}

QString Follower::remember(int k, QPoint p) {
    const QString path = store_.Folder.chatWindowFile();
    Anchors anchors;
    store::Error err;
    if (!read(path, &anchors, &err)) {
        // The point itself is kept; only following it waits for the file.
        qWarning("Replydeck: %s; the chat window of this point is not stored.",
                 qPrintable(err.text()));
        return {};
    }
    const WindowList list = desk_.windowList();
    const int under = windowAt(p, list);
    std::optional<Anchor>& slot = anchors.point[k - 1];
    if (under >= 0)
        slot = anchorFor(p, list.windows.at(under));
    else
        slot.reset(); // on the desktop itself: nothing to follow
    if (!save(path, anchors, &err))
        // The point itself is kept; only following it is lost.
        qWarning("Replydeck: %s", qPrintable(err.text()));
    if (!slot || !farFromCorners(*slot)) return {};
    return k == 1 ? tr("Tip: click the input box near the send button. A point far from the "
                       "chat window's corners can miss when the window is made smaller.")
                  : tr("Tip: this point lies far from the chat window's corners and can miss "
                       "when the window is made smaller; try the test send after resizing it.");
}

void Follower::prepare() {
    if (!enabled_) return;
    const store::Store& s = store_;
    const Targets t = resolve(load(store_.Folder.chatWindowFile()), {s.Point1X, s.Point1Y},
                              {s.Point2X, s.Point2Y}, desk_.windowList());
    if (t.kind == Targets::Covered) desk_.activateWindow(t.window);
}

bool Follower::start(Targets* targets) {
    const store::Store& s = store_;
    const QPoint fixed1(s.Point1X, s.Point1Y);
    const QPoint fixed2(s.Point2X, s.Point2Y);
    if (!enabled_) {
        *targets = Targets{Targets::Fixed, fixed1, fixed2, 0, {}};
        return true;
    }
    *targets = resolve(load(s.Folder.chatWindowFile()), fixed1, fixed2, desk_.windowList());
    switch (targets->kind) {
    case Targets::Fixed:
    case Targets::Followed:
        return true;
    case Targets::Covered:
        tell_(tr("Another window still covers the chat window \"%1\" where Replydeck would click, "
                 "so nothing was clicked. The text is on the clipboard: paste it by hand.")
                  .arg(targets->title));
        return false;
    case Targets::Offscreen:
        tell_(tr("The chat window \"%1\" reaches past the edge of the screen where "
                 "Replydeck would click, so nothing was clicked. The text is on the "
                 "clipboard: paste it by hand.")
                  .arg(targets->title));
        return false;
    }
    return false;
}

} // namespace rd::follow
