#pragma once

#include "platform/desktop.h"

#include <QList>

namespace rd {

// Whether the chat program took the phrase: the reads of the clipboard since
// this program put its text there, told apart by when they came (before or
// after the Ctrl+V) and by whom. A program that read before the Ctrl+V (a
// clipboard manager takes every new text at once) proves nothing, now or
// later; the target's program reading after it is the confirmation.
class PasteCheck {
public:
    explicit PasteCheck(Desktop& desk) : desk_(desk) {}

    // This program's text just went on the clipboard: earlier reads were of
    // another text, and no paste is awaited.
    void newText();
    // The Ctrl+V was just sent, meant for the program of window `target`
    // (0 when it is not known: then the first reader that did not read
    // before the Ctrl+V is taken for it).
    void pasted(quint64 target);
    // `window` read the clipboard now.
    void read(quint64 window);

    bool confirmed() const { return confirmed_; }
    // Another program than the target's read the text after the Ctrl+V, and
    // not before it: the paste went there. 0 when none did.
    quint64 otherReader() const { return other_; }
    quint64 target() const { return target_; }

private:
    bool readEarly(quint64 window) const;

    Desktop& desk_;
    bool pasted_ = false;
    bool confirmed_ = false;
    quint64 target_ = 0;
    quint64 other_ = 0;
    QList<quint64> early_;
};

} // namespace rd
