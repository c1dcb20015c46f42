#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// The arrow marker of the test send; clicks pass through its corner.
class Tuo3Form final : public forms::Form {
    Q_OBJECT
public:
    explicit Tuo3Form(Program& p);
    void Form_Load() override;
    void LoadGY();

    Program& prog;
};

} // namespace rd
