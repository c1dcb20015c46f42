#include "library/blb.h"

#include "library/helpslide.h"

namespace rd {

using forms::TwipsPerPixel;

namespace {
constexpr int Rows = store::LibrarySlots;
constexpr int RowPitch = 14;
constexpr int ViewportHeight = 406;
constexpr int ListHeight = 1401;

const QColor NumberColour(0, 0, 0);
const QColor PhraseColour(64, 0, 0);
const QColor HighlightColour(255, 255, 0);
const QColor CellFrameColour(0, 0, 0);
const QColor CellHoverColour(0, 250, 250);

int rowTop(int k) {
    return 1 + RowPitch * (k - 1);
}
} // namespace

BlBForm::BlBForm(Run& p)
    : Form(QStringLiteral("blB"), QStringLiteral("Replydeck library")), prog(p),
      Pic0(new forms::PictureBox(this)), PicB(new forms::PictureBox(Pic0)), LB(PicB), L1(PicB),
      PicHlp(new forms::PictureBox(Pic0)), VScroll1(new forms::VScrollBar(this)),
      TimHlp(new forms::Timer(this, [this] { TimHlp_Timer(); })), AnB(this), An(this) {
    // The list's surfaces take their own presses (controls never pass them to
    // the window's face), so only the handlers with work to do are set.
    PicB->MouseMove = [this] { PicB_MouseMove(); };
    PicHlp->MouseDown = [this] { PicHlp_Click(); };

    forms::Label& number = LB(0);
    number.SetFont(forms::songFont());
    number.SetForeColor(NumberColour);
    number.SetAlignment(forms::Label::Align::Center);
    number.SetBackStyle(0);
    forms::Label& phrase = L1(0);
    phrase.SetFont(forms::songFont());
    phrase.SetForeColor(PhraseColour);
    phrase.SetBackColor(HighlightColour);
    phrase.SetAlignment(forms::Label::Align::Left);
    phrase.SetBackStyle(0);

    for (int k = 1; k <= 2; ++k)
        AnB.Add(k).hide();
    for (int k = 1; k <= 2; ++k) {
        forms::Image& button = An.Add(k);
        button.MouseMove = [this, k] { An_MouseMove(k); };
        button.MouseDown = [this, k] { An_MouseDown(k); };
    }
    AnB(0).hide();
    An(0).hide();

    VScroll1->Change = [this] { VScroll1_Change(); };
    framesToClear_.set();
}

// The library is loaded with the panel but may never be opened in a run: its
// pictures (1.3 MiB decoded) wait for its first showing.
void BlBForm::loadPictures() {
    if (picturesLoaded_) return;
    picturesLoaded_ = true;
    SetPicture(forms::skin(QStringLiteral("blb.png"), {192, 430}));
    PicB->SetPicture(forms::skin(QStringLiteral("blb_list.png"), {173, ListHeight}));
    PicHlp->SetPicture(forms::skin(QStringLiteral("blb_help.png"), {173, 85}));
    for (int k = 1; k <= 2; ++k)
        AnB(k).SetPicture(forms::skin(QStringLiteral("blb_hover%1.png").arg(k), {16, 14}));
}

void BlBForm::showEvent(QShowEvent* e) {
    loadPictures();
    Form::showEvent(e);
}

void BlBForm::LoadGY() {
    Move(0, 0, 0, 0);
    SetTopmost();
    SetKeyColour();
}

void BlBForm::Form_Load() {
    LoadGY();
    TimHlp->SetEnabled(false);
    TimHlp->SetInterval(20);
    Pic0->Move(4, 19, 173, ViewportHeight);
    PicB->Move(0, 0, 300, ListHeight);
    LB(0).hide();
    L1(0).hide();

    for (int k = 1; k <= Rows; ++k) {
        const int y = rowTop(k);
        forms::Label& number = LB.Load(k);
        number.show();
        number.SetCaption(QString::number(k));
        number.Move(1, y, 18, 13);
        number.MouseMove = [this, k] { LB_MouseMove(k); };
        number.MouseDown = [this, k] { LB_MouseDown(k); };
        forms::Label& phrase = L1.Load(k);
        phrase.show();
        phrase.SetCaption(QString());
        phrase.Move(20, y, 152, 13);
        phrase.MouseMove = [this, k] { L1_MouseMove(k); };
        phrase.MouseDown = [this, k] { L1_MouseDown(k); };
    }

    ButtonCount = 2;
    GYAn(1, 134, 1, 16, 14);
    GYAn(2, 153, 1, 16, 14);

    VScroll1->Move(180, 230, 8, 151);
    VScroll1->SetValue(0);
    VScroll1->SetMax(PicB->Height() - ViewportHeight);
    VScroll1->SetLargeChange(store::roundEven(PicB->Height() / 8.0));

    PicHlp->Move(0, 0, 173, 85);
    PicHlp->hide();
    PicHlp->raise();

    forms::Form& bl = prog.windows.load(WindowId::bl);
    Move(bl.Left() + OffsetLeftTw, bl.Top() + OffsetTopTw, 3660, 7500);

    ShuTop();
}

void BlBForm::ShuTop() {
    // Seeds a missing file and reads what it can; a slot that fails to read
    // keeps what it held. A file that cannot be read at all keeps the
    // library from being shown (ReadyToShow says why).
    loaded_ = prog.store.loadBackup(&loadError_);
    for (int k = 1; k <= Rows; ++k)
        L1(k).SetCaption(store::shown(prog.store.PhraseBackup[k]));
}

bool BlBForm::ReadyToShow() {
    if (!loaded_) ShuTop();
    if (loaded_) return true;
    prog.showError(tr("The backup library cannot be shown: its phrases could not be read. %1")
                       .arg(loadError_.text()));
    return false;
}

void BlBForm::GYAn(int k, int left, int top, int width, int height) {
    An(k).Move(left, top, width, height);
    AnB(k).Move(left, top, width, height);
    An(k).show();
    An(k).ZOrder();
    AnB(k).hide();
}

void BlBForm::VScroll1_Change() {
    PicB->Move(PicB->Left(), -VScroll1->Value());
}

void BlBForm::frameNumberCell(int k, QColor colour) {
    loadPictures(); // the frame is drawn into the list's picture
    const forms::Label& cell = LB(k);
    PicB->Line(cell.Left() - 1, cell.Top() - 1, cell.Left() + cell.Width(),
               cell.Top() + cell.Height(), colour);
}

void BlBForm::Off_mk() {
    AnOff();
    // The black frame lies on the grid lines, so it wipes out a highlight.
    for (int k = 1; k <= Rows; ++k) {
        if (framesToClear_.test(std::size_t(k))) frameNumberCell(k, CellFrameColour);
        L1(k).SetBackStyle(0);
    }
    framesToClear_.reset();
}

void BlBForm::AnOff() {
    for (int k = 1; k <= ButtonCount; ++k)
        AnB(k).hide();
}

void BlBForm::LB_MouseMove(int k) {
    Off_mk();
    frameNumberCell(k, CellHoverColour);
    framesToClear_.set(std::size_t(k));
}

void BlBForm::L1_MouseMove(int k) {
    Off_mk();
    forms::Label& phrase = L1(k);
    phrase.SetBackStyle(1);
    // A phrase cut by the cell can be read whole here.
    phrase.SetToolTipText(phrase.Caption());
}

void BlBForm::PicB_MouseMove() {
    Off_mk();
}

void BlBForm::Form_MouseMove() {
    Off_mk();
}

void BlBForm::An_MouseMove(int k) {
    for (int i = 1; i <= ButtonCount; ++i)
        AnB(i).hide();
    AnB(k).show();
    if (k == 1) An(1).SetToolTipText(QStringLiteral("说明"));
    if (k == 2) An(2).SetToolTipText(QStringLiteral("退出备用语句库"));
}

void BlBForm::L1_MouseDown(int k) {
    // The badge lands on the clicked row where the row is now on the screen.
    const int scrolled = TwipsPerPixel * VScroll1->Value();
    prog.windows.sendPhrase(L1(k).Caption(), Left() + 45,
                            Top() + TwipsPerPixel * L1(k).Top() + 270 - scrolled);
}

void BlBForm::LB_MouseDown(int k) {
    // The editor opens over the next row, wherever the list is scrolled to.
    const int scrolled = TwipsPerPixel * VScroll1->Value();
    prog.windows.openEditor(store::LibrarySet, k, Left() + 75,
                            Top() + TwipsPerPixel * L1(k).Top() + 495 - scrolled, L1(k).Caption());
}

void BlBForm::An_MouseDown(int k) {
    if (k == 1) {
        HlpToggle(*this);
    } else if (k == 2) {
        // Only hidden: rows, scroll position and place survive for the next
        // show, and a running slide goes on to its end.
        PicHlp->hide();
        hide();
    }
}

void BlBForm::Form_MouseDown() {
    Drag();
}

void BlBForm::PicHlp_Click() {
    HlpClose(*this);
}

void BlBForm::TimHlp_Timer() {
    HlpTick(*this);
}

void BlBForm::showNewText(int k) {
    L1(k).SetCaption(store::shown(prog.store.PhraseBackup[k]));
}

void BlBForm::editorOpen(bool open) {
    SetEnabled(!open);
}

} // namespace rd
