#pragma once

#include "forms/forms.h"
#include "run/run.h"

#include <bitset>
#include <cstdint>

namespace rd {

// The backup library: 100 numbered, scrollable phrases kept in "Data6.dat",
// with a help panel that slides over the top of the list.
class BlBForm final : public forms::Form {
    Q_OBJECT
public:
    explicit BlBForm(Run& p);
    // Where the window opens, relative to the panel (twips).
    static constexpr int OffsetLeftTw = 3750;
    static constexpr int OffsetTopTw = 750;

    Run& prog;

    // Controls. The viewport and the list surface come first: the row
    // arrays are created inside the surface.
    forms::PictureBox* Pic0;              // viewport, clips the list and the help panel
    forms::PictureBox* PicB;              // list surface with the grid, moved to scroll
    forms::ControlArray<forms::Label> LB; // row numbers, the rows' edit cells
    forms::ControlArray<forms::Label> L1; // row phrases
    forms::PictureBox* PicHlp;            // help panel, in front of the list
    forms::VScrollBar* VScroll1;
    forms::Timer* TimHlp;                  // drives the help slide
    forms::ControlArray<forms::Image> AnB; // hover pictures of the title buttons
    forms::ControlArray<forms::Image> An;  // title button hit areas: 1 help, 2 exit

    std::int32_t ButtonCount = 0;
    // The help slide: 1 in, 2 out; the next step (1..10); the panel's height.
    std::int32_t HlpDir = 0, HlpStep = 0, HlpHeight = 0;

    // Building
    void Form_Load() override;
    void LoadGY();
    void ShuTop();
    // Whether the library can be shown: after a load that failed, it loads
    // again; when that fails too the agent is told why (path and reason)
    // and false comes back, so that no empty library is ever shown.
    bool ReadyToShow();
    void GYAn(int k, int left, int top, int width, int height);

    // Scrolling and hover
    void VScroll1_Change();
    void Off_mk();
    void AnOff();
    void LB_MouseMove(int k);
    void L1_MouseMove(int k);
    void PicB_MouseMove();
    void Form_MouseMove() override;
    void An_MouseMove(int k);

    // Actions
    void L1_MouseDown(int k);
    void LB_MouseDown(int k);
    void An_MouseDown(int k);
    void Form_MouseDown() override;
    void PicHlp_Click();
    void TimHlp_Timer();

    // What other windows ask of the library.
    // Its phrase in slot k changed in the store: the row shows the new text.
    void showNewText(int k);
    // While the editor is open the library takes no mouse.
    void editorOpen(bool open);

    // The window's pictures, loaded at its first showing (and by tests that
    // look at them on a hidden window).
    void loadPictures();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool picturesLoaded_ = false;
    bool loaded_ = false;
    store::Error loadError_;

    void frameNumberCell(int k, QColor colour);
    // Number cells whose frame may differ from plain black; Off_mk only
    // redraws these, which looks the same as redrawing all 100.
    std::bitset<101> framesToClear_;
};

} // namespace rd
