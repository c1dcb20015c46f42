#include "editor/ed.h"

#include "app/bl.h"
#include "library/blb.h"

#include <QCloseEvent>

namespace rd {

namespace {
constexpr int EditorWidthTw = 2790;  // 186 pixels, the size of the window's picture
constexpr int EditorHeightTw = 2100; // 140 pixels
constexpr int MaxTyped = 500;

bool panelSlot(int set, int slot) {
    return set >= 1 && set <= 5 && slot >= 1 && slot <= 30;
}
bool librarySlot(int set, int slot) {
    return set == 6 && slot >= 1 && slot <= 100;
}
} // namespace

EdForm::EdForm(Program& p)
    : Form(QStringLiteral("ED"), QStringLiteral("Replydeck editor")), prog(p), Pc(this) {
    SetPicture(forms::skin(QStringLiteral("ed.png"), {186, 140}));
    Pc(0).SetPicture(forms::skin(QStringLiteral("ed_save.png"), {81, 17}));
    Pc(0).hide();
    forms::Image& hover = Pc.Add(1);
    hover.SetPicture(forms::skin(QStringLiteral("ed_save_hover.png"), {81, 17}));
    hover.hide();

    Text2 = new forms::TextBox(this);
    ImCun = new forms::Image(this);
    Text2->MouseMove = [this] { Text2_MouseMove(); };
    ImCun->MouseMove = [this] { ImCun_MouseMove(); };
    ImCun->MouseDown = [this] { ImCun_MouseDown(); };
}

void EdForm::Form_Load() {
    // The one window that takes the keyboard: the agent types here, also
    // through the input method.
    SetTopmost(true);
    Move(0, 0, 0, 0);
    Text2->Move(20, 20, 146, 100);
    Text2->SetText(QString());
    Text2->SetBackColor(QColor(255, 255, 192));
    Text2->SetMaxLength(MaxTyped);
    ImCun->Move(53, 121, 81, 17);
    ImCun->SetPicture(Pc(0).Picture());
    prog.bl().SetEnabled(false);
}

void EdForm::Open(Program& prog, int leftTw, int topTw, const QString& text) {
    // Placed and filled before it is shown, so it never flashes at 0, 0.
    EdForm& ed = prog.ED();
    ed.Move(leftTw, topTw, EditorWidthTw, EditorHeightTw);
    ed.Text2->SetText(text);
    prog.ED.Show();
    ed.takeKeyboard();
    prog.bl().TimHD->SetEnabled(false);
    if (BlBForm* library = prog.blB.get()) library->SetEnabled(false);
}

void EdForm::takeKeyboard() {
    raise();
    activateWindow();
    Text2->setFocus(Qt::OtherFocusReason);
}

void EdForm::Form_MouseMove() {
    ImCun->SetPicture(Pc(0).Picture());
}

void EdForm::Text2_MouseMove() {
    ImCun->SetPicture(Pc(0).Picture());
}

void EdForm::ImCun_MouseMove() {
    ImCun->SetPicture(Pc(1).Picture());
}

void EdForm::ImCun_MouseDown() {
    const int set = prog.CurSet;
    const int slot = prog.CurSlot;
    const bool toPanel = panelSlot(set, slot);
    const bool toLibrary = librarySlot(set, slot);

    if (toPanel || toLibrary) {
        store::Error err;
        if (!prog.store.saveSlot(set, slot, Text2->Text(), &err)) {
            // Nothing typed is lost: the editor stays open with the text, the
            // list keeps what the file holds, and the agent saves again once
            // the cause is put right.
            prog.showError(tr("The phrase was not saved. %1 The editor stays open "
                              "with your text; save again when this is put right.")
                               .arg(err.text()));
            if (prog.ED.get() == this) takeKeyboard();
            return;
        }
    }

    BlForm& bl = prog.bl();
    bl.SetEnabled(true);
    bl.TimHD->SetEnabled(true);
    if (toPanel) {
        // The row shows what the file gave back, not what was typed.
        bl.L1(slot).SetCaption(store::shown(prog.store.table(set)[slot]));
        bl.AnKs(set);
    } else if (toLibrary) {
        if (BlBForm* library = prog.blB.get())
            library->L1(slot).SetCaption(store::shown(prog.store.PhraseBackup[slot]));
    }
    bl.SetEnabled(true);
    if (BlBForm* library = prog.blB.get()) library->SetEnabled(true);
    prog.ED.Unload();
}

void EdForm::closeEvent(QCloseEvent* e) {
    // A window manager's close (Alt+F4) would hide the editor and leave the
    // panel and the library disabled for good; saving is the way out.
    e->ignore();
}

} // namespace rd
