#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <vector>

namespace rd {

namespace forms {
class Form;
}

// The program's windows by name: the panel, its splash, the second copy's
// notice, the sent badge, the editor, the backup library, the settings menu,
// the automatic-talk settings, the two crosshairs and the test send's arrow.
enum class WindowId { bl, zQD, zStop, ok, ED, blB, zHlp, Tsz, Tuo1, Tuo2, Tuo3 };

// What a window asks of the others. The program that builds the windows
// answers it and is the only code that knows every window's class; a window
// knows this list and its own subsystem's classes, never another's.
class Windows {
public:
    // A window by name. load() runs its Form_Load when it is not loaded;
    // loaded() never loads; show() loads when needed and shows it without
    // taking the focus; unload() hides it, stops its timers and lets it go
    // (the next load makes it anew).
    virtual forms::Form& load(WindowId w) = 0;
    virtual forms::Form* loaded(WindowId w) const = 0;
    virtual void show(WindowId w) = 0;
    virtual void unload(WindowId w) = 0;
    // Every window unloaded, at the end of the run.
    virtual void unloadAll() = 0;

    // Phrase slots of a set changed in the store (an editor's save, an
    // import): the panel's list, when it shows that set, or the library's
    // rows show the new texts.
    virtual void showNewText(int set, const std::vector<int>& changed) = 0;
    // Opens the editor on a slot at a window place (twips) with the text it
    // starts from; the panel and the library take no mouse while it is open.
    virtual void openEditor(int set, int slot, int leftTw, int topTw, const QString& text) = 0;
    // The editor was closed: the panel and the library take the mouse again.
    virtual void editorClosed() = 0;
    // Sends a phrase as a press on the panel does; the sent badge flashes at
    // the window place given (twips). `counted` is the phrase the text was
    // made from, for the counts (empty: the text itself).
    virtual void sendPhrase(const QString& text, int badgeLeftTw, int badgeTopTw,
                            const QString& counted = QString()) = 0;
    // The sent badge alone, at a window place (twips).
    virtual void flashBadge(int leftTw, int topTw) = 0;
    // Whether a target point lies on the automatic-talk settings' own
    // crosshair buttons, where a click would press them; each such point
    // gets its warning there.
    virtual bool targetsOnCrosshairs() = 0;
    // Shows the backup library, or hides it when it shows.
    virtual void toggleLibrary() = 0;
    // The library and the automatic-talk settings, where loaded and left off
    // every one of these monitors, go back to their places beside the panel.
    virtual void keepBesidePanel(const QList<QRect>& monitors) = 0;

protected:
    ~Windows() = default;
};

} // namespace rd
