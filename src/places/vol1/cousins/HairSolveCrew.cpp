/*
 * Hands out each frame's worker numbers between the calling thread and lazily started threads.
 * `run` publishes the job and bumps a round counter under one mutex. Each waiting thread runs its
 * own number once per round and decrements a pending count. The caller runs worker 0 and any
 * worker whose thread was refused, then waits for pending to reach zero. The destructor raises the
 * stop flag and joins every started thread.
 */
#include "places/vol1/cousins/HairSolveCrew.h"

#include <system_error>

#include "os/Log.h"
#include "os/ThreadName.h"

namespace lum {

HairSolveCrew::HairSolveCrew(Starter starter) : starter_(std::move(starter)) {}

HairSolveCrew::~HairSolveCrew() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so a thread between its check and its wait cannot miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread && thread->joinable()) thread->join();
  }
}

std::thread HairSolveCrew::startThread(std::function<void()> body) { return std::thread(std::move(body)); }

std::uint32_t HairSolveCrew::threads() const {
  std::uint32_t count = 0;
  for (const auto& thread : threads_) count += thread ? 1 : 0;
  return count;
}

void HairSolveCrew::startWorkers(std::uint32_t workers) {
  // The list only grows; when a later frame asks fewer workers, the extra threads skip its rounds.
  while (threads_.size() + 1 < workers) {
    const auto worker = static_cast<std::uint32_t>(threads_.size() + 1);
    try {
      threads_.emplace_back(starter_([this, worker] { serve(worker); }));
    } catch (const std::system_error& failure) {
      // The empty slot keeps worker w at index w - 1 and marks it for the caller to run.
      threads_.emplace_back(std::nullopt);
      logErr("HairEffect 1.0: hair solve worker %u could not be started (%s), so its heads are solved on the "
             "drawing thread.\n",
             worker, failure.what());
    }
  }
}

void HairSolveCrew::run(std::uint32_t workers, const Job& job) {
  if (workers == 0) return;
  startWorkers(workers);
  std::uint32_t threaded = 0;
  // Only threads this frame uses are counted, as only they will decrement pending.
  for (std::uint32_t w = 1; w < workers; ++w) threaded += threads_[w - 1] ? 1 : 0;
  {
    const std::lock_guard lock(mutex_);
    job_ = &job;
    workers_ = workers;
    pending_ = threaded;
    // A new round number lets every thread run at most once per frame.
    ++round_;
  }
  if (threaded > 0) wake_.notify_all();
  // The caller works while the threads run; with no threads it does every number itself and the
  // wait below returns at once.
  job(0);
  for (std::uint32_t w = 1; w < workers; ++w) {
    if (!threads_[w - 1]) job(w);
  }
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
  job_ = nullptr;
}

void HairSolveCrew::serve(std::uint32_t worker) {
  os::nameThisThread("hair solve");
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Both counters start at 0, so the first round, 1, is the first a thread acts on.
    wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
    if (stopping_) return;
    seen = round_;
    // Takes note of the round without running or decrementing pending.
    if (worker >= workers_) continue;
    const Job* job = job_;
    // Unlocked so the workers and the caller run the job at the same time.
    lock.unlock();
    (*job)(worker);
    lock.lock();
    // Only the last to finish wakes `run`.
    if (--pending_ == 0) done_.notify_one();
  }
}

}  // namespace lum
