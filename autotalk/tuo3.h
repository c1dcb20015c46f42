#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// The arrow marker of the test send. Its top-left corner sits on the point
// being clicked and the click goes through it to the program below.
class Tuo3Form final : public forms::Form {
    Q_OBJECT
public:
    explicit Tuo3Form(Program& p);
    void Form_Load() override;
    void LoadGY();

    Program& prog;
};

} // namespace rd
