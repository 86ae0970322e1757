#pragma once
// Jobs spread over every core: one job an index, handed out one at a time as threads come free, the calling
// thread working too; called beneath the frames' priority (while a place opens), one core is left to the frames.
// Each job writes only its own index's slot, so results come out in index order.
#include <cstdint>
#include <functional>

namespace lum {

// Runs `job` for every index below `count` and returns once all are done. A job's exception stops no other job;
// the first one stored is rethrown after every thread has been joined.
void eachOnCores(std::uint64_t count, const std::function<void(std::uint64_t)>& job);

}  // namespace lum
