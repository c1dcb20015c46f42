#include "library/helpslide.h"

#include "library/blb.h"

namespace rd {

namespace {
constexpr int SlideIn = 1;
constexpr int SlideOut = 2;
constexpr int Steps = 10;
} // namespace

void HlpToggle(BlBForm& w) {
    Program& p = w.prog;
    if (!w.PicHlp->Visible()) {
        p.HlpDir = SlideIn;
        p.HlpStep = 1;
        w.TimHlp->SetEnabled(true);
    } else {
        p.HlpDir = SlideOut;
        p.HlpStep = 1;
        w.TimHlp->SetEnabled(true);
    }
}

void HlpClose(BlBForm& w) {
    Program& p = w.prog;
    p.HlpStep = 1;
    p.HlpDir = SlideOut;
    w.TimHlp->SetEnabled(true);
}

void HlpTick(BlBForm& w) {
    Program& p = w.prog;
    forms::PictureBox& panel = *w.PicHlp;
    if (p.HlpDir != SlideIn && p.HlpDir != SlideOut) return;

    if (p.HlpStep >= 1 && p.HlpStep <= Steps) {
        if (p.HlpStep == 1) {
            // Measured at the start of every slide, so a panel of another
            // height still takes exactly ten steps.
            p.HlpHeight = store::roundEven(panel.Height());
            panel.SetTopF(p.HlpDir == SlideIn ? -p.HlpHeight : 0.0);
            panel.show();
        }
        // The first move comes in the same tick as the set-up, so the panel
        // is never drawn at its starting place.
        const double step = p.HlpHeight / 10.0;
        panel.SetTopF(p.HlpDir == SlideIn ? panel.TopF() + step : panel.TopF() - step);
    }
    ++p.HlpStep;
    if (p.HlpStep >= Steps + 1) {
        w.TimHlp->SetEnabled(false);
        if (p.HlpDir == SlideOut) panel.hide();
    }
}

} // namespace rd
