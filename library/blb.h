#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// The backup library: 100 numbered, scrollable phrases.
class BlBForm final : public forms::Form {
    Q_OBJECT
public:
    explicit BlBForm(Program& p);
    void Form_Load() override;
    void LoadGY();

    Program& prog;
};

} // namespace rd
