#pragma once

#include "forms/forms.h"
#include "run/run.h"

#include <cstdint>

namespace rd {

// Start-up splash: a red horse with a progress bar over the panel's figure.
class ZqdForm final : public forms::Form {
    Q_OBJECT
public:
    explicit ZqdForm(Run& p);
    void Form_Load() override;
    // One tick of the panel's TimKs: for ten ticks the bar fills a tenth
    // more; true at the eleventh, when the splash has run its course.
    bool Advance();

    Run& prog;
    forms::PictureBox* JD_B;
    forms::PictureBox* JD_Move;
    std::int32_t SplashWidth = 0; // pixels, measured at load
    std::int32_t SplashStep = 0;  // ticks so far
};

// Shown instead of the panel by a second copy; a press ends that copy.
class ZStopForm final : public forms::Form {
    Q_OBJECT
public:
    explicit ZStopForm(Run& p);
    void Form_Load() override;
    void Form_MouseDown() override;

    Run& prog;
};

// The sent badge: flashes "ok" where a phrase went.
class OkForm final : public forms::Form {
    Q_OBJECT
public:
    explicit OkForm(Run& p);
    void Form_Load() override;
    void Tim_Timer();
    // Shows the badge at a place (twips) until its timer's next tick.
    void Flash(int leftTw, int topTw);

    Run& prog;
    forms::Timer* Tim;
};

} // namespace rd
