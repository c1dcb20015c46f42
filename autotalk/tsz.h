#pragma once

#include "forms/forms.h"
#include "run/run.h"

#include <cstdint>

namespace rd {

// Target-point settings: the red and blue crosshair buttons that record the
// chat program's input box and send button, the checks that refuse a point
// still lying on its own crosshair button, and the test send.
class TszForm final : public forms::Form {
    Q_OBJECT
public:
    explicit TszForm(Run& p);
    // Where the window opens, relative to the panel (twips).
    static constexpr int OffsetLeftTw = -15;
    static constexpr int OffsetTopTw = 3900;
    void Form_Load() override;
    void LoadGY();
    void AnOff();
    void GYAn(int k, int left, int top, int width, int height);

    // True when the point cannot be used: the window is shown and the point
    // lies on the crosshair button it was recorded from (edges included).
    // A refusal shows the point's notice.
    bool IF_Ero1();
    bool IF_Ero2();

    void Form_MouseDown() override;
    void Form_MouseMove() override;
    void An_MouseMove(int k);
    void An_MouseDown(int k);
    void TimCs_Timer();

    Run& prog;

    forms::ControlArray<forms::Image> AnB; // hover pictures 1..4
    forms::ControlArray<forms::Image> An;  // hit areas 1..4, in front of AnB
    forms::Image* ImEro1;                  // "请把十字标移出", red
    forms::Image* ImEro2;                  // the same, blue
    forms::Timer* TimCs;                   // drives the test send, 500 ms a step
    std::int32_t ButtonCount = 0;

private:
    bool refused(const forms::Image& button, std::int32_t x, std::int32_t y) const;
    void placeMarker(std::int32_t x, std::int32_t y);
};

} // namespace rd
