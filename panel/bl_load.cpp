// The main panel's construction and the program's start-up.
#include "panel/bl.h"

#include "panel/notices.h"
#include "platform/system.h"
#include "screens/screens.h"

#include <QTimer>

#include <algorithm>

namespace rd {

namespace {
struct ButtonRect {
    int left, top, width, height;
};
// Hit areas over the decorations of the panel's figure.
constexpr ButtonRect ButtonRects[8] = {{0, 0, 0, 0},      {24, 405, 16, 15}, {18, 420, 19, 17},
                                       {27, 435, 19, 18}, {45, 437, 20, 20}, {61, 427, 16, 17},
                                       {-1, 426, 18, 18}, {4, 459, 18, 18}};
} // namespace

BlForm::BlForm(Run& p)
    : Form(QStringLiteral("bl"), QStringLiteral("Replydeck")), prog(p), PcHD(this), eyeB(this),
      ImB(this), L1(this), AnB(this), An(this) {
    const QPixmap face = forms::skin(QStringLiteral("bl.png"), {349, 484});
    SetPicture(face);
    figure_ = forms::shapeOf(face.toImage()).boundingRect();
    for (int k = 1; k <= 7; ++k) {
        const ButtonRect& r = ButtonRects[k];
        figure_ |= QRect(r.left, r.top, r.width, r.height);
    }

    // Design-time controls. Creation order is the stacking order: row bars,
    // row texts, hover pictures, button hit areas, eye, edit icon.
    ImB(0).Move(45, 0, 20, 16);
    L1(0).Move(49, 0, 20, 12);
    L1(0).SetCaption(QStringLiteral("Label1"));
    for (int k = 1; k <= 7; ++k)
        AnB.Add(k);
    for (int k = 1; k <= 8; ++k)
        An.Add(k);
    An(8).Move(400, 0, 10, 10); // a spare element outside the panel; never used
    eyeB(0).Move(42, 405, 11, 11);
    ImHD = new forms::Image(this);
    ImHD->Move(81, 0, 20, 15);

    // The hidden store of pictures, outside the visible area.
    Pc = new forms::PictureBox(this);
    Pc->Move(360, 0, 520, 40);
    PcImB5 = new forms::Image(Pc);
    PcImB5->Move(0, 0, 504, 16);
    for (int k = 1; k <= 6; ++k) {
        forms::Image& f = PcHD.Add(k);
        f.setParent(Pc);
        f.Move(20 * (k - 1), 16, 20, 16);
    }
    for (int k = 1; k <= 10; ++k) {
        forms::Image& f = eyeB.Add(k);
        f.setParent(Pc);
        f.Move(120 + 11 * (k - 1), 16, 11, 11);
    }

    TimKs = new forms::Timer(this, [this] { TimKs_Timer(); });
    TimHD = new forms::Timer(this, [this] { TimHD_Timer(); });
    TimIF = new forms::Timer(this, [this] { TimIF_Timer(); });
    Tim1 = new forms::Timer(this, [this] { Tim1_Timer(); });
    Tim2 = new forms::Timer(this, [this] { Tim2_Timer(); });

    for (int k = 1; k <= 7; ++k) {
        An(k).MouseMove = [this, k] { An_MouseMove(k); };
        An(k).MouseDown = [this, k] { An_MouseDown(k); };
    }
    ImHD->MouseMove = [this] { ImHD_MouseMove(); };
    ImHD->MouseDown = [this] { ImHD_MouseDown(); };
}

// The pictures of the buttons, the rows, the edit icon and the eye: none shows
// before the panel, so they are decoded once the splash is on its way.
void BlForm::loadPictures() {
    for (int k = 1; k <= 7; ++k)
        AnB(k).SetPicture(forms::skin(QStringLiteral("bl_hover%1.png").arg(k)));
    PcImB5->SetPicture(forms::skin(QStringLiteral("bl_row.png"), {504, 16}));
    for (int k = 1; k <= 6; ++k)
        PcHD(k).SetPicture(forms::skin(QStringLiteral("bl_edit%1.png").arg(k), {20, 16}));
    for (int k = 1; k <= 10; ++k)
        eyeB(k).SetPicture(forms::skin(QStringLiteral("bl_eye%1.png").arg(k), {11, 11}));
    ImHD->SetPicture(PcHD(1).Picture());
}

void BlForm::Form_Load() {
    // A second copy only shows its notice and waits for a click.
    if (prog.instanceLock.previousInstance()) {
        prog.windows.show(WindowId::zStop);
        Move(0, 0, 0, 0);
        hide();
        return;
    }
    ShuTop();
    if (prog.ended) return;
    LoadGY();
    Move(DefaultLeftTw, DefaultTopTw, 5235, 7260);
    hide();
    JiYiKs(store::roundEven(Left()), store::roundEven(Top()));
    if (prog.ended) return;
    prog.windows.show(WindowId::zQD);
    forms::DoEvents();
    loadPictures();

    TimKs->SetEnabled(false);
    TimKs->SetInterval(100);
    TimHD->SetInterval(200);
    TimHD->SetEnabled(true);
    TimIF->SetEnabled(false);
    TimIF->SetInterval(100);
    Tim1->SetEnabled(false);
    Tim1->SetInterval(200);
    Tim2->SetEnabled(false);
    Tim2->SetInterval(500);

    L1(0).hide();
    ImB(0).hide();
    const int rowX = 45;
    int rowY = 0;
    for (int i = 1; i <= store::SetSlots; ++i) {
        forms::Image& bar = ImB.Load(i);
        bar.SetPicture(PcImB5->Picture());
        bar.Move(rowX, rowY - 1, 20, 16);
        forms::Label& text = L1.Load(i);
        text.SetFont(forms::songFont());
        text.SetCaption(QStringLiteral("estesrt"));
        text.Move(rowX + 4, rowY, 20, 12);
        text.SetBackColor(QColor(255, 255, 0));
        text.SetForeColor(QColor(0, 0, 64));
        text.SetAlignment(forms::Label::Align::Left);
        text.SetBackStyle(0);
        text.SetAutoSize(true);
        // A phrase with line breaks shows its first line: a row is one
        // line high and must not cover the next.
        text.SetMaxLines(1);
        bar.MouseMove = [this, i] { ImB_MouseMove(i); };
        text.MouseMove = [this, i] { L1_MouseMove(i); };
        text.MouseDown = [this, i] { L1_MouseDown(i); };
        rowY += 15;
    }
    Pc->hide();
    for (int i = 1; i <= store::SetSlots; ++i) {
        L1(i).hide();
        ImB(i).hide();
    }
    ImHD->hide();

    AnCount = 7;
    for (int k = 1; k <= 7; ++k) {
        const ButtonRect& r = ButtonRects[k];
        GYAn(k, r.left, r.top, r.width, r.height);
    }
    eyeB(0).Move(42, 405, 11, 11);
    eyeB(0).SetPicture(eyeB(1).Picture());
    EyeFrame = 1;

    // Companion windows, loaded hidden so later actions only show them.
    for (WindowId w : {WindowId::blB, WindowId::zHlp, WindowId::Tuo3, WindowId::ok})
        prog.windows.load(w);

    TimKs->SetEnabled(true);
}

void BlForm::LoadGY() {
    SetTopmost();
    SetKeyColour();
}

void BlForm::ShuTop() {
    try {
        prog.store.ShuTop();
    } catch (const store::Failure& f) {
        prog.fail(f.error.text());
        return;
    }
    // What the start put right (an import cut off and undone) is told.
    for (const QString& notice : std::as_const(prog.store.Notices))
        prog.tellAgent(notice);
}

// Top.dat holds the desktop's logical pixels, the units of window positions:
// the panel's size is fixed in them, so whether the figure fits a monitor is
// decided in the same units as the place, on a scaled desktop as on a plain one.
static_assert(store::TopTwipsPerPixel == forms::TwipsPerPixel,
              "the panel's place goes to Top.dat in the windows' twips");

void BlForm::JiYiKs(int left, int top) {
    try {
        const QList<QRect> monitors = prog.desk.monitors();
        bool kept = false;
        const auto pos = prog.store.JiYiKs(left, top, [&](QPoint stored) {
            kept = monitors.isEmpty() || screens::fitsOnAMonitor(stored, figure_, monitors);
            return kept;
        });
        if (kept) {
            Move(pos.left, pos.top);
            return;
        }
        const QPoint p = defaultPlace(monitors);
        Move(forms::pixelsToTwips(p.x()), forms::pixelsToTwips(p.y()));
    } catch (const store::Failure& f) {
        prog.fail(f.error.text());
    }
}

QPoint BlForm::defaultPlace(const QList<QRect>& monitors) const {
    const QPoint offset(DefaultLeftTw / forms::TwipsPerPixel, DefaultTopTw / forms::TwipsPerPixel);
    if (monitors.isEmpty()) return offset;
    return screens::defaultPlace(monitors.first(), offset, figure_);
}

void BlForm::monitorsChanged() {
    const QList<QRect> monitors = prog.desk.monitors();
    if (monitors.isEmpty()) return;
    const QPoint here(forms::twipsToPixels(Left()), forms::twipsToPixels(Top()));
    if (!screens::fitsOnAMonitor(here, figure_, monitors)) {
        const QPoint p = defaultPlace(monitors);
        Move(forms::pixelsToTwips(p.x()), forms::pixelsToTwips(p.y()));
    }
    prog.windows.keepBesidePanel(monitors);
}

bool BlForm::JiYiClose() {
    store::Error err;
    if (prog.store.JiYiClose(Left(), Top(), &err)) return true;
    prog.showError(err.text());
    return false;
}

void BlForm::GYAn(int k, int left, int top, int width, int height) {
    An(k).Move(left, top, width, height);
    AnB(k).Move(left, top, width, height);
    An(k).ZOrder();
    AnB(k).hide();
}

void BlForm::TimKs_Timer() {
    // A tick after the splash has gone only shows the panel again.
    auto* splash = static_cast<ZqdForm*>(prog.windows.loaded(WindowId::zQD));
    const bool over = !splash || splash->Advance();
    forms::DoEvents();
    if (over) {
        TimKs->SetEnabled(false);
        prog.windows.unload(WindowId::zQD);
        show();
        // What building the windows and their shapes took and let go of.
        QTimer::singleShot(1000, [] {
            sys::returnFreedMemory();
            sys::forgetFontPages();
        });
    }
}

} // namespace rd
