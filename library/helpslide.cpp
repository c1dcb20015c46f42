#include "library/helpslide.h"

#include "library/blb.h"

namespace rd {

namespace {
constexpr int SlideIn = 1;
constexpr int SlideOut = 2;
constexpr int Steps = 10;
} // namespace

void HlpToggle(BlBForm& w) {
    if (!w.PicHlp->Visible()) {
        w.HlpDir = SlideIn;
        w.HlpStep = 1;
        w.TimHlp->SetEnabled(true);
    } else {
        w.HlpDir = SlideOut;
        w.HlpStep = 1;
        w.TimHlp->SetEnabled(true);
    }
}

void HlpClose(BlBForm& w) {
    w.HlpStep = 1;
    w.HlpDir = SlideOut;
    w.TimHlp->SetEnabled(true);
}

void HlpTick(BlBForm& w) {
    forms::PictureBox& panel = *w.PicHlp;
    if (w.HlpDir != SlideIn && w.HlpDir != SlideOut) return;

    if (w.HlpStep >= 1 && w.HlpStep <= Steps) {
        if (w.HlpStep == 1) {
            // Measured at the start of every slide, so a panel of another
            // height still takes exactly ten steps.
            w.HlpHeight = store::roundEven(panel.Height());
            panel.SetTopF(w.HlpDir == SlideIn ? -w.HlpHeight : 0.0);
            panel.show();
        }
        // The first move comes in the same tick as the set-up, so the panel
        // is never drawn at its starting place.
        const double step = w.HlpHeight / 10.0;
        panel.SetTopF(w.HlpDir == SlideIn ? panel.TopF() + step : panel.TopF() - step);
    }
    ++w.HlpStep;
    if (w.HlpStep >= Steps + 1) {
        w.TimHlp->SetEnabled(false);
        if (w.HlpDir == SlideOut) panel.hide();
    }
}

} // namespace rd
