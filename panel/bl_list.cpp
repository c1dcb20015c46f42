// The phrase list of the main panel: which set is shown, the row layout and
// the row hover.
#include "panel/bl.h"

namespace rd {

namespace {
constexpr int RowCount = store::SetSlots;
constexpr int ListLeft = 96; // left edge of the bars
constexpr int ListTop = 2;   // top of the first row's text
constexpr int RowPitch = 16; // one bar image high
constexpr int TextIndent = 20;
constexpr int BarPastText = 22;
constexpr int EmptyBarWidth = 15; // the mark alone

bool isPanelSet(int n) {
    return n >= 1 && n <= store::PanelSets;
}
} // namespace

void BlForm::An_Down(int k) {
    if (isPanelSet(k)) {
        if (SetOpen[k] == 1) {
            SetOpen[k] = 0;
            BlOff();
            return;
        }
        SetOpen[k] = 1;
        AnKs(k);
        // AnKs lets pending events run, and another set button handled there
        // clears our flag with the others; the set shown now is ours, so the
        // flags must say so or this button would not roll the list up.
        for (int j = 1; j <= store::PanelSets; ++j)
            SetOpen[j] = j == k ? 1 : 0;
        return;
    }
    if (k == 6) {
        forms::Form* menu = prog.windows.loaded(WindowId::zHlp);
        if (menu && menu->isVisible())
            prog.windows.unload(WindowId::zHlp);
        else
            prog.windows.show(WindowId::zHlp);
        return;
    }
    if (k == 7) {
        // A position that could not be stored has been reported by
        // JiYiClose; the agent asked to leave, so the program still ends.
        JiYiClose();
        prog.end(0);
    }
}

void BlForm::AnKs(int n) {
    const bool panelSet = isPanelSet(n);
    if (panelSet) {
        ImHD->hide();
        forms::DoEvents();
        prog.CurSet = static_cast<std::int16_t>(n);
    }
    const int rowX = ListLeft;
    int rowY = ListTop;
    for (int k = 1; k <= RowCount; ++k) {
        forms::Label& text = L1(k);
        text.show();
        // Row labels size themselves to their text from start-up on and a new
        // caption refits them, so only the place is set here: measuring the
        // same text twice per row is most of what switching sets costs.
        text.Move(rowX + TextIndent, rowY);
        text.SetBackStyle(0);
        text.ZOrder();

        forms::Image& bar = ImB(k);
        bar.show();
        bar.Move(rowX, rowY - 2);

        if (panelSet) {
            // The label keeps its full text width even where the panel's
            // edge cuts it off; the bar follows that width.
            text.SetCaption(store::shown(prog.store.table(n)[k]));
            const int barWidth =
                text.Caption().isEmpty() ? EmptyBarWidth : text.Width() + BarPastText;
            bar.Move(bar.Left(), bar.Top(), barWidth, bar.Height());
        }
        rowY += RowPitch;
    }
    ImHD->hide();
}

void BlForm::BlOff() {
    if (!L1.Has(RowCount)) return; // rows not created yet
    for (int k = 1; k <= RowCount; ++k) {
        L1(k).hide();
        ImB(k).hide();
    }
    ImHD->hide();
    for (int j = 1; j <= store::PanelSets; ++j)
        SetOpen[j] = 0;
}

void BlForm::L1_MouseMove(int k) {
    rowHover(k);
}
void BlForm::ImB_MouseMove(int k) {
    rowHover(k);
}

void BlForm::rowHover(int k) {
    const forms::Image& bar = ImB(k);
    ImHD->Move(bar.Left() - 15, bar.Top() - 1, 20, 15);
    HDWake();
    ImHD->show();
    // The bars were created after the icon and would cover its right edge.
    ImHD->raise();
    EyeOn = 0;
    for (int i = 1; i <= RowCount; ++i)
        L1(i).SetBackStyle(0);
    forms::Label& text = L1(k);
    if (!text.Caption().isEmpty()) {
        text.SetBackStyle(1);
        text.SetToolTipText(text.Caption());
    }
    prog.CurSlot = static_cast<std::int16_t>(k);
}

void BlForm::ImHD_MouseMove() {
    // CurSlot can name a library slot (above 30) while the icon still sits
    // beside a panel row; that slot has no row here to describe.
    if (prog.CurSlot < 1 || prog.CurSlot > RowCount) return;
    ImHD->SetToolTipText(L1(prog.CurSlot).Caption().isEmpty() ? QStringLiteral("添加")
                                                              : QStringLiteral("修改"));
}

void BlForm::ImHD_MouseDown() {
    int shown = 0;
    for (int k = 1; k <= store::PanelSets; ++k)
        if (SetOpen[std::size_t(k)] == 1) shown = k;
    // With no set shown there is no row to edit; a CurSet left at the library
    // must never turn a panel row into a library edit.
    if (shown == 0 || prog.CurSlot < 1 || prog.CurSlot > RowCount) return;
    // 20 pixels right of the panel's edge, 16 below the top of the icon.
    prog.windows.openEditor(shown, prog.CurSlot, Left() + 300,
                            Top() + ImHD->Top() * forms::TwipsPerPixel + 240,
                            L1(prog.CurSlot).Caption());
}

void BlForm::showNewText(int n) {
    if (!isPanelSet(n) || SetOpen[std::size_t(n)] != 1) return;
    // AnKs names the set it shows as the one to edit; the editor may be open
    // on another slot.
    const auto set = prog.CurSet;
    const auto slot = prog.CurSlot;
    AnKs(n);
    prog.CurSet = set;
    prog.CurSlot = slot;
}

void BlForm::editorOpen(bool open) {
    SetEnabled(!open);
    TimHD->SetEnabled(!open);
}

} // namespace rd
