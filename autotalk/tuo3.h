#pragma once

#include "forms/forms.h"
#include "run/run.h"

namespace rd {

// The arrow marker of the test send. Its top-left corner sits on the point
// being clicked and the click goes through it to the program below.
class Tuo3Form final : public forms::Form {
    Q_OBJECT
public:
    explicit Tuo3Form(Run& p);
    void Form_Load() override;
    void LoadGY();

    Run& prog;
};

} // namespace rd
