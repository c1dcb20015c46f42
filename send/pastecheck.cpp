#include "send/pastecheck.h"

namespace rd {

void PasteCheck::newText() {
    pasted_ = confirmed_ = false;
    target_ = other_ = 0;
    early_.clear();
}

void PasteCheck::pasted(quint64 target) {
    pasted_ = true;
    confirmed_ = false;
    target_ = target;
    other_ = 0;
}

bool PasteCheck::readEarly(quint64 window) const {
    for (const quint64 e : early_)
        if (e == window || desk_.sameProgram(e, window)) return true;
    return false;
}

void PasteCheck::read(quint64 window) {
    if (!window) return;
    if (!pasted_) {
        if (!early_.contains(window)) early_.append(window);
        return;
    }
    if (confirmed_) return;
    // The target's own program counts even when it had read before (some
    // programs look at every new clipboard to offer a paste).
    if (target_ ? desk_.sameProgram(window, target_) : !readEarly(window)) {
        confirmed_ = true;
        return;
    }
    if (!other_ && !readEarly(window)) other_ = window;
}

} // namespace rd
