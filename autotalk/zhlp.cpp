#include "autotalk/zhlp.h"

#include "autotalk/tsz.h"

namespace rd {

namespace {
struct Rect {
    int left, top, width, height;
};
constexpr Rect ButtonRects[5] = {
    {0, 0, 0, 0}, {10, 3, 107, 19}, {10, 26, 86, 19}, {10, 49, 86, 19}, {36, 71, 48, 16}};
constexpr Rect DotOff{97, 26, 20, 19}; // beside "关闭自动发话"
constexpr Rect DotOn{97, 49, 20, 19};  // beside "启动自动发话"
// Where the dot waits when the stored mode is neither: outside the window.
constexpr Rect DotAway{130, 0, 20, 19};

const QString& hoverText(int k) {
    static const QString texts[5] = {QString(), QStringLiteral("打开备用语句库"),
                                     QStringLiteral("关闭自动发话"), QStringLiteral("启动自动发话"),
                                     QStringLiteral("关闭菜单")};
    return texts[k];
}
} // namespace

ZHlpForm::ZHlpForm(Run& p)
    : Form(QStringLiteral("zHlp"), QStringLiteral("Replydeck settings")), prog(p), AnB(this),
      An(this) {
    SetPicture(forms::skin(QStringLiteral("zhlp.png"), {120, 87}));
    for (int k = 1; k <= 4; ++k) {
        const Rect& r = ButtonRects[k];
        forms::Image& b = AnB.Add(k);
        b.SetPicture(forms::skin(QStringLiteral("zhlp_hover%1.png").arg(k), {r.width, r.height}));
        b.hide();
    }
    for (int k = 1; k <= 4; ++k) {
        forms::Image& a = An.Add(k);
        a.MouseMove = [this, k] { An_MouseMove(k); };
        a.MouseDown = [this, k] { An_MouseDown(k); };
    }
    AnXs = new forms::Image(this);
    AnXs->SetPicture(forms::skin(QStringLiteral("zhlp_dot.png"), {20, 19}));
    AnXs->Move(DotAway.left, DotAway.top, DotAway.width, DotAway.height);
}

void ZHlpForm::LoadGY() {
    SetTopmost();
    SetKeyColour();
}

void ZHlpForm::Form_Load() {
    LoadGY();
    // Placed once, on load: a menu kept loaded stays where it was put, one
    // loaded anew follows the panel.
    forms::Form& bl = prog.windows.load(WindowId::bl);
    Move(bl.Left() - 1800, bl.Top() + 5400, 1800, 1305);
    ButtonCount = 4;
    for (int k = 1; k <= 4; ++k) {
        const Rect& r = ButtonRects[k];
        GYAn(k, r.left, r.top, r.width, r.height);
    }
    if (prog.sender.mode() == SendMode::Manual)
        AnXs->Move(DotOff.left, DotOff.top, DotOff.width, DotOff.height);
    else if (prog.sender.mode() == SendMode::Automatic)
        AnXs->Move(DotOn.left, DotOn.top, DotOn.width, DotOn.height);
}

void ZHlpForm::AnOff() {
    for (int k = 1; k <= ButtonCount; ++k)
        AnB(k).hide();
}

void ZHlpForm::GYAn(int k, int left, int top, int width, int height) {
    An(k).Move(left, top, width, height);
    AnB(k).Move(left, top, width, height);
    An(k).ZOrder();
    AnB(k).hide();
}

void ZHlpForm::Form_MouseDown() {
    Drag();
}

void ZHlpForm::Form_MouseMove() {
    AnOff();
}

void ZHlpForm::An_MouseMove(int k) {
    AnOff();
    AnB(k).show();
    An(k).SetToolTipText(hoverText(k));
}

void ZHlpForm::An_MouseDown(int k) {
    switch (k) {
    case 1:
        prog.windows.toggleLibrary();
        prog.windows.load(WindowId::Tsz).hide();
        break;
    case 2:
        AnXs->Move(DotOff.left, DotOff.top, DotOff.width, DotOff.height);
        prog.windows.load(WindowId::Tsz).hide();
        prog.store.SendMode = static_cast<std::int32_t>(SendMode::Manual);
        storeMode();
        break;
    case 3:
        AnXs->Move(DotOn.left, DotOn.top, DotOn.width, DotOn.height);
        prog.store.SendMode = static_cast<std::int32_t>(SendMode::Automatic);
        storeMode();
        if (!prog.windows.load(WindowId::Tsz).Visible())
            prog.windows.show(WindowId::Tsz);
        else
            prog.windows.unload(WindowId::Tsz);
        break;
    case 4:
        prog.windows.unload(WindowId::zHlp);
        break;
    default:
        break;
    }
}

void ZHlpForm::storeMode() {
    store::Error err;
    if (prog.store.writeMouseField(store::MouseField::SendMode, prog.store.SendMode, &err)) return;
    // The mode is already in effect; only its keeping failed, and the agent
    // must not believe the next start will remember it.
    const QString message = prog.sender.mode() == SendMode::Automatic
                                ? tr("Automatic talk is now on until Replydeck is closed, but the "
                                     "setting could not be saved. %1")
                                : tr("Automatic talk is now off until Replydeck is closed, but the "
                                     "setting could not be saved. %1");
    prog.showError(message.arg(err.text()));
}

} // namespace rd
