#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// Target-point settings: crosshair buttons, checks and the test send.
class TszForm final : public forms::Form {
    Q_OBJECT
public:
    explicit TszForm(Program& p);
    void Form_Load() override;
    void LoadGY();
    bool IF_Ero1();
    bool IF_Ero2();

    Program& prog;
};

} // namespace rd
