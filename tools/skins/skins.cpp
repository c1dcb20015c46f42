/*
 * Joins every window's picture list and exposes the palette through the shared skins interface.
 */
#include "skins.h"

#include "canvas.h"

namespace rd::skins {

QList<Picture> all() {
    // The joined list keeps each window's own order, with the panel's pictures first.
    return panelPictures() + noticePictures() + editorPictures() + libraryPictures() +
           autotalkPictures() + iconPictures();
}

QList<QRgb> palette() {
    return paletteColours();
}

} // namespace rd::skins
