#pragma once

#include "platform/desktop.h"

#include <QTimer>

namespace rd {

// The parts of a desktop that Qt already does the same way on every
// operating system: the clipboard and the monitors. Each desktop builds on
// it and adds what needs the system's own interfaces.
class QtDesktop : public Desktop {
public:
    QtDesktop();

    QList<QRect> monitors() override;
    void clipboardClear() override;
    void clipboardSetText(const QString& text) override;
    // Qt does not say who reads its clipboard: unseen unless a desktop adds it.
    bool clipboardReadsSeen() override { return false; }
    bool sameProgram(quint64 a, quint64 b) override { return a != 0 && a == b; }

private:
    // Coalesces the screen signals of one change into one call.
    QTimer monitorsSettled_;
};

} // namespace rd
