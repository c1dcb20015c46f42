#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// The phrase editor: one text box and a save picture.
class EdForm final : public forms::Form {
    Q_OBJECT
public:
    explicit EdForm(Program& p);
    void Form_Load() override;

    Program& prog;
    forms::TextBox* Text2;
    forms::Image* ImCun;
};

} // namespace rd
