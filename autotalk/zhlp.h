#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// The automatic-talk menu beside the panel.
class ZHlpForm final : public forms::Form {
    Q_OBJECT
public:
    explicit ZHlpForm(Program& p);
    void Form_Load() override;
    void LoadGY();

    Program& prog;
};

} // namespace rd
