#pragma once

#include "app/program.h"
#include "forms/forms.h"

namespace rd {

// Start-up splash: a red horse with a progress bar over the panel's figure.
class ZqdForm final : public forms::Form {
    Q_OBJECT
public:
    explicit ZqdForm(Program& p);
    void Form_Load() override;

    Program& prog;
    forms::PictureBox* JD_B;
    forms::PictureBox* JD_Move;
};

// Shown instead of the panel by a second copy; a press ends that copy.
class ZStopForm final : public forms::Form {
    Q_OBJECT
public:
    explicit ZStopForm(Program& p);
    void Form_Load() override;
    void Form_MouseDown() override;

    Program& prog;
};

// The sent badge: flashes "ok" where a phrase went.
class OkForm final : public forms::Form {
    Q_OBJECT
public:
    explicit OkForm(Program& p);
    void Form_Load() override;
    void Tim_Timer();

    Program& prog;
    forms::Timer* Tim;
};

} // namespace rd
