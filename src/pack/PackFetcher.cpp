/*
 * Starts one pack job on a detached thread and hands its progress and outcome back through a
 * Shared block. The thread and the fetcher both hold that block by shared pointer, so it outlives
 * whichever of them finishes last. The thread writes progress and, at the end, the outcome and the
 * finished flag under the mutex; poll copies all three under the same lock.
 */
#include "pack/PackFetcher.h"

#include <chrono>
#include <thread>

#include "pack/PackJob.h"

namespace lum::win {

PackFetcher::PackFetcher(PackJobSetup setup, std::unique_ptr<PackSource> source)
    : setup_(std::move(setup)), source_(std::move(source)), shared_(std::make_shared<Shared>()) {}

PackFetcher::~PackFetcher() {
  // Stop is set before the started check, so any job is asked to stop. The wait then looks at
  // finished every 20 ms, for at most stopWait_ seconds.
  shared_->stop.exchange(true);
  if (!started_) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(stopWait_);
  for (;;) {
    {
      const std::lock_guard lock(shared_->mutex);
      if (shared_->finished) return;
    }
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool PackFetcher::start() {
  if (started_ || !source_) return false;
  std::shared_ptr<PackSource> source(std::move(source_));
  try {
    std::thread job([shared = shared_, source, setup = setup_] {
      const PackProgressReport report = [&shared](const PackProgress& progress) {
        const std::lock_guard lock(shared->mutex);
        shared->progress = progress;
      };
      PackOutcome outcome = runPackJob(setup, *source, report, shared->stop);
      const std::lock_guard lock(shared->mutex);
      // The stage is fixed here from the outcome, so a poll never sees a finished job still in a
      // running stage.
      shared->progress.stage = outcome.kind == PackOutcomeKind::got ? PackStage::done : PackStage::failed;
      shared->outcome = std::move(outcome);
      shared->finished = true;
    });
    job.detach();
  } catch (const std::exception&) {
    return false;
  }
  started_ = true;
  return true;
}

PackStatus PackFetcher::poll() const {
  const std::lock_guard lock(shared_->mutex);
  return {shared_->progress, shared_->finished, shared_->outcome};
}

}  // namespace lum::win
