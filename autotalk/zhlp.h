#pragma once

#include "forms/forms.h"
#include "run/run.h"

#include <cstdint>

namespace rd {

// The automatic-talk menu beside the panel: opens the backup library, turns
// automatic talk off and on (marking the mode with a dot) and closes itself.
class ZHlpForm final : public forms::Form {
    Q_OBJECT
public:
    explicit ZHlpForm(Run& p);
    void Form_Load() override;
    void LoadGY();
    void AnOff();
    void GYAn(int k, int left, int top, int width, int height);

    void Form_MouseDown() override;
    void Form_MouseMove() override;
    void An_MouseMove(int k);
    void An_MouseDown(int k);

    Run& prog;

    forms::ControlArray<forms::Image> AnB; // hover pictures 1..4
    forms::ControlArray<forms::Image> An;  // hit areas 1..4, in front of AnB
    forms::Image* AnXs;                    // the mode dot
    std::int32_t ButtonCount = 0;

private:
    void storeMode();
};

} // namespace rd
