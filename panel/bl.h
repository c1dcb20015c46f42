#pragma once

#include "forms/forms.h"
#include "run/run.h"

#include <QString>

#include <QList>
#include <QRect>
#include <array>

namespace rd {

// The main panel: the figure with seven picture buttons and the list of 30
// phrase rows. Its construction and start-up are in bl_load.cpp, the list in
// bl_list.cpp, the sending in bl_send.cpp and the buttons in bl_buttons.cpp.
class BlForm final : public forms::Form {
    Q_OBJECT
public:
    explicit BlForm(Run& p);

    // Where the panel opens on a first start: 600, 100 pixels.
    static constexpr int DefaultLeftTw = 9000;
    static constexpr int DefaultTopTw = 1500;

    Run& prog;

    // Controls
    forms::PictureBox* Pc;                  // hidden store of pictures
    forms::Image* PcImB5;                   // the row picture, 504 x 16
    forms::ControlArray<forms::Image> PcHD; // edit icon frames 1..6
    forms::ControlArray<forms::Image> eyeB; // 0: the eye; 1..10: frames
    forms::ControlArray<forms::Image> ImB;  // row bars
    forms::ControlArray<forms::Label> L1;   // row texts
    forms::Image* ImHD;                     // edit icon beside the hovered row
    forms::ControlArray<forms::Image> AnB;  // hover pictures of the buttons
    forms::ControlArray<forms::Image> An;   // button hit areas

    forms::Timer* TimKs;
    forms::Timer* TimHD;
    forms::Timer* TimIF;
    forms::Timer* Tim1;
    forms::Timer* Tim2;

    // Panel state
    std::array<std::int32_t, 6> SetOpen{}; // 1..5 used
    std::int32_t AnCount = 0;
    std::int32_t EyeOn = 0;
    std::int32_t EyeFrame = 0;
    std::int32_t HDFrame = 0;

    // Start-up
    void Form_Load() override;
    void LoadGY();
    void ShuTop();
    void JiYiKs(int left, int top);
    bool JiYiClose();
    void GYAn(int k, int left, int top, int width, int height);
    void TimKs_Timer();

    // The figure with every button, in window pixels: the part that must lie
    // on a monitor for the agent to see and reach the panel.
    QRect figure() const { return figure_; }
    // Monitors were added, removed or changed: a panel whose figure is left
    // off every monitor goes back to the default place, and the library and
    // settings windows back beside it when none of them is left on a monitor.
    void monitorsChanged();
    // The default place (pixels) on the primary monitor of these monitors.
    QPoint defaultPlace(const QList<QRect>& monitors) const;

    // Phrase list
    void AnKs(int n);
    void BlOff();
    void An_Down(int k);
    void L1_MouseMove(int k);
    void ImB_MouseMove(int k);
    void ImHD_MouseMove();
    void L1_MouseDown(int k);
    void ImHD_MouseDown();

    // What other windows ask of the panel.
    // Phrases of set n changed in the store (the editor's save, an import):
    // a list showing that set shows their new texts. The slot the editor
    // writes (CurSet, CurSlot) stays as it was.
    void showNewText(int n);
    // While the editor is open the panel takes no mouse and its edit icon
    // stands still.
    void editorOpen(bool open);

    // Sending
    // `counted`: the phrase the text was made from (empty: the text).
    void SendPhrase(const QString& text, int badgeLeft, int badgeTop,
                    const QString& counted = QString());
    void TimIF_Timer();
    void Tim1_Timer();
    void Tim2_Timer();

    // Buttons, hover, dragging
    void AnOff();
    void An_MouseMove(int k);
    void An_MouseDown(int k);
    void Form_MouseMove() override;
    void Form_MouseDown() override;
    void TimHD_Timer();
    // The animation tick's catch-up after it dozed (see TimHD_Timer).
    void HDWake();

private:
    void rowHover(int k);
    void loadPictures();
    QRect figure_;
};

} // namespace rd
