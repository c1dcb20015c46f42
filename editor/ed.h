#pragma once

#include "app/program.h"
#include "forms/forms.h"

#include <QString>

namespace rd {

// The phrase editor: one text box and a save picture. It edits the slot
// named by CurSet (1..5 a panel set, 6 the library) and CurSlot; saving is
// the only way to close it.
class EdForm final : public forms::Form {
    Q_OBJECT
public:
    explicit EdForm(Program& p);

    Program& prog;
    forms::TextBox* Text2;
    forms::Image* ImCun;                  // the save picture
    forms::ControlArray<forms::Image> Pc; // hidden: 0 normal, 1 hover image of ImCun

    void Form_Load() override;
    void Form_MouseMove() override;
    void Text2_MouseMove();
    void ImCun_MouseMove();
    void ImCun_MouseDown();

    // Opens the editor at the given place (twips) with the slot's text, once
    // the opener has set CurSet and CurSlot: the keyboard goes to the text
    // box, the panel's edit icon stops and the library ignores the mouse.
    static void Open(Program& prog, int leftTw, int topTw, const QString& text);

    // Gives the keyboard to the text box.
    void takeKeyboard();

protected:
    void closeEvent(QCloseEvent* e) override;
};

} // namespace rd
