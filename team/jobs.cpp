#include "team/jobs.h"

#include <thread>

namespace rd::team {

void runDetached(std::function<void()> job) {
    std::thread(std::move(job)).detach();
}

} // namespace rd::team
