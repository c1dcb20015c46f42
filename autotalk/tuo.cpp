#include "autotalk/tuo.h"

#include "screens/screens.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace rd {

TuoForm::TuoForm(Run& p, int which)
    : Form(QStringLiteral("Tuo%1").arg(which), QStringLiteral("Replydeck crosshair")), prog(p),
      point(which) {
    SetPicture(forms::skin(QStringLiteral("tuo%1.png").arg(which), {25, 25}));
    ImTs = new forms::Image(this);
    ImTs->SetPicture(forms::skin(QStringLiteral("tuo%1_ok.png").arg(which), {109, 17}));
    ImTs->hide();
    Tim = new forms::Timer(this, [this] { Tim_Timer(); });
    TimEnd = new forms::Timer(this, [this] { TimEnd_Timer(); });
}

void TuoForm::LoadGY() {
    SetTopmost();
    // Moved a hundred times a second: straight by the display server, never
    // through the window manager's hands.
    setWindowFlag(Qt::X11BypassWindowManagerHint);
    SetKeyColour();
}

void TuoForm::Form_Load() {
    LoadGY();
    Tim->SetEnabled(false);
    Tim->SetInterval(FollowMs);
    TimEnd->SetEnabled(false);
    TimEnd->SetInterval(1000);
    Move(Left(), Top(), 2025, 375);
    ImTs->Move(25, 4, 109, 17);
    ImTs->hide();
    // The follow tick moves it; motion events over the cross add nothing.
    prog.desk.ignorePointerMotion(this);
    // Ten milliseconds, or one frame of the display where that is longer.
    Tim->SetInterval(followStepMs(screen()));
    Tim->SetEnabled(true);
    taking_ = true;
    resting_ = false;
    placedFor_.reset();
    follow();
}

int TuoForm::followStepMs(const QScreen* screen) {
    const qreal hz = screen ? screen->refreshRate() : 0;
    return hz > 0 ? std::max(FollowMs, qCeil(1000.0 / hz)) : FollowMs;
}

void TuoForm::Tim_Timer() {
    follow();
}

void TuoForm::follow() {
    // Read afresh only when the pointer may have moved.
    const QPoint cursor = prog.desk.followPointer();
    // A pointer at rest costs nothing: nothing is computed, no request goes
    // to the display, and where the desktop tells of the next move the tick
    // slows down until then.
    if (placedFor_ == cursor) {
        if (!resting_ && taking_) {
            QPointer<TuoForm> self(this);
            if (prog.desk.wakeOnPointerMotion([self] {
                    if (self) self->rest(false);
                }))
                rest(true);
        }
        return;
    }
    if (resting_) rest(false);
    placedFor_ = cursor;
    // The pointer is in physical pixels, the window's place in logical ones:
    // on a scaled desktop the centre is a block of device pixels, and the
    // corner is chosen so the hot spot lies in it.
    const QPoint corner =
        screens::topLeftShowingPixelAt(cursor, QPoint(Centre, Centre), screens::current());
    const int left = forms::pixelsToTwips(corner.x());
    const int top = forms::pixelsToTwips(corner.y());
    if (left == Left() && top == Top()) return;
    // Moved by the desktop: Qt's move writes the window's size hints again
    // at every step and hears of each move.
    movedTo(left, top);
    prog.desk.moveFollower(this, corner);
}

void TuoForm::rest(bool on) {
    if (resting_ == on) return;
    resting_ = on;
    if (!taking_) return;
    Tim->SetInterval(on ? RestLookMs : followStepMs(screen()));
    // Woken by the move itself: placed at once, not a tick later.
    if (!on)
        QTimer::singleShot(0, this, [this] {
            if (taking_) follow();
        });
}

void TuoForm::Form_MouseDown() {
    if (!taking_) return; // the point is already taken; the window is closing
    taking_ = false;
    Tim->SetEnabled(false);
    prog.desk.releaseFollower(this);
    const QPoint cursor = prog.desk.cursorPos();
    store::Store& s = prog.store;
    std::int32_t& x = point == 1 ? s.Point1X : s.Point2X;
    std::int32_t& y = point == 1 ? s.Point1Y : s.Point2Y;
    const std::int32_t newX = cursor.x();
    const std::int32_t newY = cursor.y();

    store::Error err;
    const bool kept = s.writeMousePoint(point, newX, newY, &err);
    // The point serves this run whether or not it could be kept.
    x = newX;
    y = newY;
    // The window under the cross (below this program's own windows) is the
    // chat window the point is followed on.
    const QString hint = prog.follow.remember(point, cursor);
    if (kept) {
        ImTs->show();
        TimEnd->SetEnabled(true);
        if (!hint.isEmpty()) prog.showHint(cursor, hint);
        return;
    }
    // No "ok" for a point that will be lost at exit; it still serves this run.
    const QString message = (point == 1 ? tr("The input-box point (%1, %2) is used until "
                                             "Replydeck is closed, but it could not be saved. %3")
                                        : tr("The send-button point (%1, %2) is used until "
                                             "Replydeck is closed, but it could not be saved. %3"))
                                .arg(x)
                                .arg(y)
                                .arg(err.text());
    unloadSelf();
    prog.showError(message);
}

void TuoForm::TimEnd_Timer() {
    unloadSelf();
}

void TuoForm::unloadSelf() {
    prog.windows.unload(point == 1 ? WindowId::Tuo1 : WindowId::Tuo2);
}

} // namespace rd
