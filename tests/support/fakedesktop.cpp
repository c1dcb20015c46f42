/*
 * Implements the recording fake of the Desktop interface. Each interface method appends a Call
 * through record(), stamped with the manual clock, and answers from state the test has set, such
 * as cursor_, windows_, focused_ or clipboard_. The test-side methods movePointer, pressHotkey and
 * readClipboard fire callbacks the program registered earlier through wakeOnPointerMotion,
 * grabHotkey or clipboardRead, so the program must register before a test drives them. Button
 * answers come from the shared PressRecorder, and count, clicks and pastes scan calls_ in recorded
 * order.
 */
#include "fakedesktop.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include <utility>

namespace rd {

// Stamps the call with now_ as it stands, so a test that advances the clock between two calls sees
// two distinct times.
void FakeDesktop::record(const char* what, QVariantList args) {
    calls_.append(Call{now_, QString::fromLatin1(what), std::move(args)});
}

QPoint FakeDesktop::cursorPos() {
    record("cursorPos", {cursor_});
    return cursor_;
}

QPoint FakeDesktop::followPointer() {
    record("followPointer", {cursor_});
    return cursor_;
}

void FakeDesktop::ignorePointerMotion(QWidget* window) {
    record("ignorePointerMotion", {QVariant::fromValue(static_cast<QObject*>(window))});
}

// The callback is kept only while pointer motion is reported; otherwise it is dropped and false is
// answered, so a later movePointer wakes nothing.
bool FakeDesktop::wakeOnPointerMotion(std::function<void()> moved) {
    record("wakeOnPointerMotion", {pointerRests_});
    if (pointerRests_) wake_ = std::move(moved);
    return pointerRests_;
}

void FakeDesktop::moveFollower(QWidget* window, QPoint topLeft) {
    record("moveFollower", {QVariant::fromValue(static_cast<QObject*>(window)), topLeft});
    window->move(topLeft);
}

void FakeDesktop::releaseFollower(QWidget* window) {
    record("releaseFollower", {QVariant::fromValue(static_cast<QObject*>(window))});
}

// The cursor is placed before the wake, so a callback that asks cursorPos or followPointer reads
// the new position. std::exchange empties wake_ first, so each registration wakes once, and a
// callback that registers again inside wake() is not overwritten.
void FakeDesktop::movePointer(QPoint pos) {
    cursor_ = pos;
    if (auto wake = std::exchange(wake_, {})) wake();
}

void FakeDesktop::setCursorPos(int x, int y) {
    cursor_ = QPoint(x, y);
    record("setCursorPos", {cursor_});
}

void FakeDesktop::leftClick() {
    // The click reaches the desktop like any other, marked as our own.
    presses_.rawPress(static_cast<quint32>(now_), PressRecorder::LeftButton, true);
    // Press and release come at once, so the recorder sees a whole click and not a button left
    // held.
    presses_.rawRelease(PressRecorder::LeftButton);
    // Recorded after the click with the cursor as it was; clicks() reads this point back.
    record("leftClick", {cursor_});
}

void FakeDesktop::watchButtons() {
    presses_.startWatch();
    record("watchButtons");
}

AgentButtons FakeDesktop::agentButtons() {
    const AgentButtons b = presses_.ask();
    record("agentButtons", {b.left, b.right});
    return b;
}

void FakeDesktop::pressButton(int button, bool onOurWindow) {
    const auto time = static_cast<quint32>(now_);
    // The raw press and, on our window, the own press carry the same time stamp; releaseButton
    // ends either.
    presses_.rawPress(time, button);
    if (onOurWindow) presses_.ownPress(time, button);
}

void FakeDesktop::sendCtrlV() {
    record("sendCtrlV", {clipboard_});
}

void FakeDesktop::clipboardClear() {
    clipboard_.clear();
    record("clipboardClear");
}

void FakeDesktop::clipboardSetText(const QString& text) {
    clipboard_ = text;
    record("clipboardSetText", {text});
}

// Skips hidden widgets and those marked transparent for input, since clicks pass through them. A
// point inside the geometry counts unless a non-empty mask leaves it out; the mask is in widget
// coordinates, so a window at (100,100) tests the point (110,105) as (10,5). Not recorded.
bool FakeDesktop::ownWindowAt(int x, int y) {
    const QPoint p(x, y);
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowFlags().testFlag(Qt::WindowTransparentForInput)) continue;
        if (!w->geometry().contains(p)) continue;
        const QRegion mask = w->mask();
        if (mask.isEmpty() || mask.contains(p - w->geometry().topLeft())) return true;
    }
    return false;
}

void FakeDesktop::sync() {
    record("sync");
}

void FakeDesktop::prepareFloatingWindow(QWidget* window) {
    record("prepareFloatingWindow", {QVariant::fromValue(static_cast<QObject*>(window))});
}

WindowList FakeDesktop::windowList() {
    record("windowList");
    WindowList list = windows_;
    // Only the copy gets the default screen, 1280x960 unless setScreen changed it; windows_ keeps
    // an empty screen list.
    if (list.screens.isEmpty()) list.screens.append(QRect(0, 0, widthPixels_, heightPixels_));
    return list;
}

void FakeDesktop::activateWindow(quint64 id) {
    record("activateWindow", {id});
    // Recorded even when refused; a refusal leaves focus, order and the active window untouched.
    // An id missing from the list still takes the focus but changes no order.
    if (activationRefused_) return;
    focused_ = id;
    for (qsizetype i = 0; i < windows_.windows.size(); ++i) {
        if (windows_.windows.at(i).id != id) continue;
        // Index 0 is the top of the stacking order, so the activated window is raised, unminimised
        // and made active.
        windows_.windows.move(i, 0);
        windows_.windows.first().minimised = false;
        windows_.active = id;
        return;
    }
}

QList<QRect> FakeDesktop::monitors() {
    const QList<QRect> list =
        monitors_.isEmpty() ? QList<QRect>{QRect(0, 0, widthPixels_, heightPixels_)} : monitors_;
    record("monitors", {QVariant::fromValue(list)});
    return list;
}

bool FakeDesktop::setWindowShape(QWidget* window, const QRegion& devicePixels) {
    ++shapesSet_;
    // insert replaces an earlier shape of the same window, so windowShape answers the last one
    // given.
    shapes_.insert(window, devicePixels);
    return false;
}

void FakeDesktop::setMonitors(const QList<QRect>& monitors) {
    monitors_ = monitors;
    // monitorsChanged is called only when the program has set it.
    if (monitorsChanged) monitorsChanged();
}

void FakeDesktop::setScreen(int widthPixels, int heightPixels) {
    widthPixels_ = widthPixels;
    heightPixels_ = heightPixels;
}

// Counts every call of that name since the last clear().
qsizetype FakeDesktop::count(const QString& what) const {
    qsizetype n = 0;
    for (const Call& c : calls_)
        if (c.what == what) ++n;
    return n;
}

QList<QPoint> FakeDesktop::clicks() const {
    QList<QPoint> result;
    for (const Call& c : calls_)
        if (c.what == QLatin1String("leftClick")) result.append(c.args.at(0).toPoint());
    return result;
}

QList<FakeDesktop::Paste> FakeDesktop::pastes() const {
    QList<Paste> result;
    for (const Call& c : calls_)
        if (c.what == QLatin1String("sendCtrlV"))
            result.append(Paste{c.time, c.args.at(0).toString()});
    return result;
}

quint64 FakeDesktop::focusedWindow() {
    record("focusedWindow", {focused_});
    return focused_;
}

bool FakeDesktop::focusIn(quint64 id) {
    // Zero never counts as focused, even when focused_ is 0 because no window was set.
    const bool in = id != 0 && focused_ == id;
    record("focusIn", {id, in});
    return in;
}

QRect FakeDesktop::windowRect(quint64 id) {
    record("windowRect", {id});
    return rects_.value(id);
}

bool FakeDesktop::grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                             QString* reason) {
    const QString text = keys.toString(QKeySequence::PortableText);
    // Any grab first drops the previous one, so a refused grab leaves no hotkey at all. It
    // succeeds for a non-empty sequence whose portable text differs from taken_: with
    // setHotkeyTaken("Ctrl+Alt+V"), grabbing Ctrl+Alt+V fails and fills reason.
    const bool ok = !keys.isEmpty() && text != taken_;
    record("grabHotkey", {text, ok});
    grabbed_.clear();
    hotkey_ = nullptr;
    if (!ok) {
        if (reason) *reason = QStringLiteral("another program holds it");
        return false;
    }
    grabbed_ = text;
    hotkey_ = std::move(pressed);
    return true;
}

void FakeDesktop::ungrabHotkey() {
    record("ungrabHotkey");
    grabbed_.clear();
    hotkey_ = nullptr;
}

bool FakeDesktop::pressHotkey() {
    // False when nothing is grabbed, so a test can tell that the press reached no one.
    if (!hotkey_) return false;
    hotkey_();
    return true;
}

bool FakeDesktop::clipboardReadsSeen() {
    record("clipboardReadsSeen", {readsSeen_});
    return readsSeen_;
}

bool FakeDesktop::sameProgram(quint64 a, quint64 b) {
    // An unmapped window stands for its own program: ids 5 and 7 differ, but after setProgramOf(5,
    // 9) and setProgramOf(7, 9) both map to 9 and are the same. Zero is never the same as
    // anything.
    const bool same = a != 0 && b != 0 && programs_.value(a, a) == programs_.value(b, b);
    record("sameProgram", {a, b, same});
    return same;
}

void FakeDesktop::readClipboard(quint64 window) {
    // Not recorded; nothing happens unless reads are seen and the program has set clipboardRead.
    if (readsSeen_ && clipboardRead) clipboardRead(window);
}

} // namespace rd
