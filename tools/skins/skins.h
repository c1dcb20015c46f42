#pragma once

// Every picture of the program, each drawn by one function. The generator
// writes them into assets/, and the skins test compares the committed files
// with what these functions draw now.

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

namespace rd::skins {

struct Picture {
    QString file; // file name in assets/, also the resource name under :/skins/
    QSize size;
    std::function<QImage()> draw;
};

// All pictures, in the order of the contact sheet.
QList<Picture> all();

// The named colours of the pictures (the key colour included). A pixel next
// to the key colour must be one of these.
QList<QRgb> palette();

// Every picture scaled 2x with its file name above it, on a neutral ground.
QImage contactSheet(const QList<Picture>& pictures);

// Per-window picture sets (one source file each).
QList<Picture> panelPictures();
QList<Picture> noticePictures();
QList<Picture> editorPictures();
QList<Picture> libraryPictures();
QList<Picture> autotalkPictures();
QList<Picture> iconPictures();

} // namespace rd::skins
