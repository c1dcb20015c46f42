#pragma once

#include "forms/forms.h"
#include "run/run.h"

#include <QString>

namespace rd {

// The phrase editor: one text box, a count of the field's characters used,
// and a save picture. It edits the slot it was opened on (set 1..5 a panel
// set, 6 the library), which CurSet and CurSlot name while it is open;
// saving closes it. After a save that failed, the
// window's close (or Esc) leaves it too, once the agent agreed to discard
// the text (it can go to the clipboard first).
class EdForm final : public forms::Form {
    Q_OBJECT
public:
    explicit EdForm(Run& p);

    Run& prog;
    forms::TextBox* Text2;
    forms::Image* ImCun;                  // the save picture
    forms::ControlArray<forms::Image> Pc; // hidden: 0 normal, 1 hover image of ImCun
    forms::Label* LCount;                 // "37/100": characters of the field used

    void Form_Load() override;
    void Form_MouseMove() override;
    void Text2_MouseMove();
    void ImCun_MouseMove();
    void ImCun_MouseDown();

    // Puts the editor, before it shows, on a slot at the given place (twips)
    // with the slot's text (Windows::openEditor opens it).
    void place(int set, int slot, int leftTw, int topTw, const QString& text);

    // Why a team's set cannot be edited on this desk.
    static QString teamSetText();

    // Gives the keyboard to the text box.
    void takeKeyboard();
    // Shows how many of the field's characters the text uses.
    void showCount();
    // True after a save failed, until one succeeds.
    bool SaveFailed() const { return saveFailed_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Asks before a save that would cut the text or replace characters;
    // false when the agent goes back to edit.
    bool confirmLoss(const QString& text);
    // Back to the panel as after a save: everything enabled again, the
    // editor unloaded.
    void leave();
    bool saveFailed_ = false;
    int set_ = 0;
    int slot_ = 0;
};

} // namespace rd
