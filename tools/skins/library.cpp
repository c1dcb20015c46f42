// The backup library window: its skin, the list background, the title
// buttons' hover faces and the help panel; and the phrase editor.

#include "canvas.h"
#include "skins.h"

#include <array>

namespace rd::skins {

namespace {

using namespace colour;

const QSize kLibrary(192, 430);
const std::array<QRect, 2> kTitleButtons = {{{134, 1, 16, 14}, {153, 1, 16, 14}}};
const QRect kViewport(4, 19, 173, 406);
const int kRowPitch = 14;
const int kRows = 100;

// The library's skin with title button k hovered (0 = none): a dark red
// panel with a title tab, a tab on the right behind the scroll bar, and a
// dark frame around the list's viewport.
Canvas librarySkin(int hot) {
    Canvas c(kLibrary);
    const QRect title(0, 0, 174, 21);
    const QRect body(0, 16, 180, 414);
    const QRect tab(176, 222, 16, 167);
    for (const QRect& r : {title, body, tab})
        c.roundRect(r, 5, gold);
    for (const QRect& r : {title, body, tab})
        c.roundRect(r.adjusted(1, 1, -1, -1), 4, darkRed);
    c.text(QRect(7, 2, 90, 15), QStringLiteral("后备语句库"), 13, cream, Qt::AlignLeft, true);

    c.frame(kViewport.adjusted(-1, -1, 1, 1), black);
    c.fill(kViewport, cream);
    // The scroll bar's trough on the right tab.
    c.fill(QRect(179, 229, 10, 153), darkGold);

    const std::array<QString, 2> glyphs = {QStringLiteral("?"), QStringLiteral("×")};
    for (int k = 1; k <= 2; ++k) {
        const QRect r = kTitleButtons[size_t(k - 1)];
        const bool on = hot == k;
        c.roundRect(r, 3, on ? cream : darkGold);
        c.roundRect(r.adjusted(1, 1, -1, -1), 2, on ? orange : cream);
        c.text(r.adjusted(2, 1, -2, -1), glyphs[size_t(k - 1)], 12, darkRed, Qt::AlignCenter, true);
    }
    return c;
}

QImage librarySkinPicture() {
    return librarySkin(0).image();
}

QImage titleHover(int k) {
    return librarySkin(k).crop(kTitleButtons[size_t(k - 1)]);
}

// The list surface: 100 rows of 14 pixels, a pink number cell and a cream
// text cell each, black grid lines, the last one at y = 1400.
QImage listBackground() {
    const int height = kRows * kRowPitch + 1;
    Canvas c(QSize(173, height), cream);
    for (int k = 0; k < kRows; ++k)
        c.fill(QRect(1, k * kRowPitch + 1, 18, kRowPitch - 1), pink);
    for (int k = 0; k <= kRows; ++k)
        c.fill(QRect(0, k * kRowPitch, 173, 1), black);
    for (int x : {0, 19, 172})
        c.fill(QRect(x, 0, 1, height), black);
    return c.image();
}

// The help panel that slides over the list.
QImage helpPanel() {
    Canvas c(QSize(173, 85), cream);
    c.frame(QRect(0, 0, 173, 85), darkRed);
    c.fill(QRect(1, 1, 171, 16), darkRed);
    c.fill(QRect(1, 17, 171, 1), gold);
    c.text(QRect(1, 1, 171, 16), QStringLiteral("帮助"), 13, cream);
    c.text(QRect(8, 23, 160, 16), QStringLiteral("1.最大收藏词句100个。"), 12, darkRed,
           Qt::AlignLeft);
    c.text(QRect(8, 43, 160, 16), QStringLiteral("2.用法与主菜单语句一样。"), 12, darkRed,
           Qt::AlignLeft);
    c.fill(QRect(1, 66, 171, 1), gold);
    c.fill(QRect(1, 67, 171, 17), red);
    c.text(QRect(1, 67, 171, 17), QStringLiteral("关闭"), 12, cream);
    return c.image();
}

// ---- The phrase editor ----

const QRect kTextBox(20, 20, 146, 100);
const QRect kSave(53, 121, 81, 17);

QImage saveFace(bool hot) {
    Canvas c(kSave.size(), gold);
    c.fill(QRect(1, 1, kSave.width() - 2, kSave.height() - 2), hot ? orange : red);
    c.text(QRect(1, 1, kSave.width() - 2, kSave.height() - 2), QStringLiteral("保存"), 13,
           hot ? darkRed : cream);
    return c.image();
}

// The editor's background: it is not keyed, so every pixel is opaque.
QImage editorBackground() {
    Canvas c(QSize(186, 140), darkRed);
    c.frame(QRect(2, 2, 182, 136), gold);
    c.fill(QRect(3, 3, 180, 134), cream);
    c.frame(kTextBox.adjusted(-2, -2, 2, 2), gold);
    c.frame(kTextBox.adjusted(-1, -1, 1, 1), darkRed);
    c.fill(kTextBox, white);
    for (QPoint p : {QPoint(10, 10), QPoint(175, 10), QPoint(10, 129), QPoint(175, 129)})
        c.diamond(p, gold, darkGold);
    c.copy(saveFace(false), kSave.topLeft());
    return c.image();
}

} // namespace

QList<Picture> libraryPictures() {
    return {
        {QStringLiteral("blb.png"), kLibrary, librarySkinPicture},
        {QStringLiteral("blb_list.png"), QSize(173, 1401), listBackground},
        {QStringLiteral("blb_hover1.png"), QSize(16, 14), [] { return titleHover(1); }},
        {QStringLiteral("blb_hover2.png"), QSize(16, 14), [] { return titleHover(2); }},
        {QStringLiteral("blb_help.png"), QSize(173, 85), helpPanel},
    };
}

QList<Picture> editorPictures() {
    return {
        {QStringLiteral("ed.png"), QSize(186, 140), editorBackground},
        {QStringLiteral("ed_save.png"), kSave.size(), [] { return saveFace(false); }},
        {QStringLiteral("ed_save_hover.png"), kSave.size(), [] { return saveFace(true); }},
    };
}

} // namespace rd::skins
