#include "editor/ed.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace rd {

namespace {
constexpr int EditorWidthTw = 2790;  // 186 pixels, the size of the window's picture
constexpr int EditorHeightTw = 2100; // 140 pixels
constexpr int MaxTyped = 500;

bool panelSlot(int set, int slot) {
    return set >= 1 && set <= store::PanelSets && slot >= 1 && slot <= store::SetSlots;
}
bool librarySlot(int set, int slot) {
    return set == store::LibrarySet && slot >= 1 && slot <= store::LibrarySlots;
}
} // namespace

EdForm::EdForm(Run& p)
    : Form(QStringLiteral("ED"), QStringLiteral("Replydeck editor")), prog(p), Pc(this) {
    SetPicture(forms::skin(QStringLiteral("ed.png"), {186, 140}));
    Pc(0).SetPicture(forms::skin(QStringLiteral("ed_save.png"), {81, 17}));
    Pc(0).hide();
    forms::Image& hover = Pc.Add(1);
    hover.SetPicture(forms::skin(QStringLiteral("ed_save_hover.png"), {81, 17}));
    hover.hide();

    Text2 = new forms::TextBox(this);
    ImCun = new forms::Image(this);
    LCount = new forms::Label(this);
    connect(Text2, &QPlainTextEdit::textChanged, this, &EdForm::showCount);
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
    // Right of the save picture, on the frame's plain band.
    LCount->Move(136, 123, 42, 12);
    LCount->SetAlignment(forms::Label::Align::Center);
    showCount();
}

void EdForm::place(int set, int slot, int leftTw, int topTw, const QString& text) {
    set_ = set;
    slot_ = slot;
    Move(leftTw, topTw, EditorWidthTw, EditorHeightTw);
    Text2->SetText(text);
}

void EdForm::takeKeyboard() {
    raise();
    activateWindow();
    Text2->setFocus(Qt::OtherFocusReason);
}

void EdForm::showCount() {
    const qsizetype used = Text2->Text().size();
    LCount->SetForeColor(used > store::FieldLength ? QColor(255, 0, 0) : QColor(128, 0, 0));
    LCount->SetCaption(QStringLiteral("%1/%2").arg(used).arg(store::FieldLength));
    LCount->SetToolTipText(
        tr("%1 of the %2 characters a phrase holds").arg(used).arg(store::FieldLength));
}

bool EdForm::confirmLoss(const QString& text) {
    const store::FieldLoss loss = store::fieldLoss(text);
    if (!loss.any()) return true;
    QStringList what;
    if (loss.cut > 0)
        what << tr("A phrase holds %1 characters: the last %n of yours will be cut off.", nullptr,
                   loss.cut)
                    .arg(store::FieldLength);
    if (!loss.replaced.isEmpty()) {
        QStringList chars;
        for (uint c : loss.replaced.toUcs4())
            chars << QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        what << tr("These characters cannot be stored and will become \"?\": %1")
                    .arg(chars.join(QLatin1Char(' ')));
    }
    const int answer = prog.ask(tr("The phrase will not be stored as you typed it.") +
                                    QLatin1Char('\n') + what.join(QLatin1Char('\n')),
                                {tr("Go back and edit"), tr("Save as it will be stored")});
    return answer == 1;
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
    const int set = set_;
    const int slot = slot_;
    const bool toPanel = panelSlot(set, slot);
    const bool toLibrary = librarySlot(set, slot);

    if ((toPanel || toLibrary) && prog.isTeamSet(set)) {
        // The set became the team's while the editor was open: the lead's
        // phrases stay, and the text typed is kept as after a failed save.
        saveFailed_ = true;
        prog.showError(teamSetText() + QLatin1Char(' ') +
                       tr("The editor stays open with your text; close it (Esc) to discard "
                          "the text or copy it to the clipboard."));
        if (prog.windows.loaded(WindowId::ED) == this) takeKeyboard();
        return;
    }
    if ((toPanel || toLibrary) && prog.isTeamTaking(set)) {
        // The lead's new phrases are going into this set's file this very
        // moment; a save now could be overwritten by them.
        saveFailed_ = true;
        prog.showError(tr("The team's new phrases are being written into this set right now. "
                          "The editor stays open with your text; save again in a moment."));
        if (prog.windows.loaded(WindowId::ED) == this) takeKeyboard();
        return;
    }
    if (toPanel || toLibrary) {
        // Nothing is cut or replaced without the agent's word.
        if (!confirmLoss(Text2->Text())) {
            if (prog.windows.loaded(WindowId::ED) == this) takeKeyboard();
            return;
        }
        store::Error err;
        if (!prog.store.saveSlot(set, slot, Text2->Text(), &err)) {
            // Nothing typed is lost: the editor stays open with the text, the
            // list keeps what the file holds, and the agent saves again once
            // the cause is put right, or leaves with the text copied.
            saveFailed_ = true;
            prog.showError(tr("The phrase was not saved. %1 The editor stays open with your "
                              "text; save again when this is put right, or close the editor "
                              "(Esc) to discard the text or copy it to the clipboard.")
                               .arg(err.text()));
            if (prog.windows.loaded(WindowId::ED) == this) takeKeyboard();
            return;
        }
    }

    // The row shows what the file gave back, not what was typed.
    if (toPanel || toLibrary) prog.windows.showNewText(set, {slot});
    leave();
}

QString EdForm::teamSetText() {
    return tr("The phrases of this set come from your team: its lead publishes them, and "
              "every desk takes them from the team folder. Nothing is saved here.");
}

void EdForm::leave() {
    prog.windows.editorClosed();
}

void EdForm::closeEvent(QCloseEvent* e) {
    // The window itself never closes: a plain hide would leave the panel and
    // the library disabled for good. Saving is the way out, and after a save
    // that failed, so is giving the text up.
    e->ignore();
    if (!saveFailed_ || prog.windows.loaded(WindowId::ED) != this) return;
    const int answer = prog.ask(tr("The phrase could not be saved. Discard your text and close "
                                   "the editor?"),
                                {tr("Copy the text to the clipboard, then discard it"),
                                 tr("Discard it"), tr("Keep editing")});
    if (answer == 0) {
        prog.desk.clipboardClear();
        prog.desk.clipboardSetText(Text2->Text());
    }
    if (answer == 0 || answer == 1) {
        leave();
        return;
    }
    takeKeyboard();
}

void EdForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && saveFailed_) {
        close();
        return;
    }
    Form::keyPressEvent(e);
}

} // namespace rd
