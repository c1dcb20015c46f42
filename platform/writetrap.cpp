#include "platform/writetrap.h"

#include <QtGlobal>

#include <atomic>

namespace rd::sys {

namespace {

std::atomic<int>& target() {
    static std::atomic<int> n{qEnvironmentVariableIntValue("RD_KILL_AT_WRITE")};
    return n;
}

std::atomic<int> counted{0};

} // namespace

void setKillAtWrite(int n) {
    target() = n;
    counted = 0;
}

bool killAtThisWrite() {
    const int n = target();
    return n > 0 && ++counted == n;
}

} // namespace rd::sys
