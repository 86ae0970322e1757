/*
 * Runs a job for each index on several threads at once. A shared atomic counter hands out indices
 * one by one to the calling thread and to as many as cores minus one helpers, each looping until
 * the counter passes the count. Exceptions are caught per index so the other indices still run,
 * and the first one stored is rethrown once every helper has been joined.
 */
#include "painting/EachOnCores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "os/MachineFacts.h"
#include "os/ThreadPriority.h"

namespace lum {
namespace {

struct Shared {
  std::atomic<std::uint64_t> next{0};
  std::uint64_t count = 0;
  const std::function<void(std::uint64_t)>* job = nullptr;
  std::mutex mutex;
  std::exception_ptr failure;
};

void work(Shared& shared) {
  // fetch_add gives each index to exactly one thread, and a thread stops once its fetched index
  // reaches count.
  for (std::uint64_t i = shared.next.fetch_add(1); i < shared.count; i = shared.next.fetch_add(1)) {
    try {
      (*shared.job)(i);
    } catch (...) {
      const std::lock_guard lock(shared.mutex);
      // Later failures are dropped under the mutex, so only the first one stored survives.
      if (!shared.failure) shared.failure = std::current_exception();
    }
  }
}

}  // namespace

void eachOnCores(std::uint64_t count, const std::function<void(std::uint64_t)>& job) {
  if (count == 0) return;
  Shared shared;
  shared.count = count;
  shared.job = &job;
  // Beside the frames (a place being opened) one processor is left to them.
  const std::uint64_t cores = os::thisThreadIsBeneathFrames() ? os::threadsBesideFrames(os::usableProcessors())
                                                              : os::usableProcessors();
  // There are never more threads than indices, so count 1 runs on the caller alone.
  const std::uint64_t workers = std::min(count, cores);
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (std::uint64_t t = 1; t < workers; ++t) {
    try {
      threads.emplace_back(work, std::ref(shared));
    } catch (const std::system_error&) {
      break;  // the threads already started carry the rest
    }
  }
  // The caller works too, so every index still runs even if no helper thread could be started.
  work(shared);
  for (std::thread& thread : threads) thread.join();
  if (shared.failure) std::rethrow_exception(shared.failure);
}

}  // namespace lum
