#pragma once
// Runs one pack job on a detached thread of its own; the main thread polls it. Deleting the fetcher asks the
// job to stop and waits a short while; a job that takes longer finishes alone and its result is dropped.
#include <atomic>
#include <memory>
#include <mutex>

#include "pack/PackRecords.h"
#include "pack/PackSource.h"

namespace lum::win {

struct PackStatus {
  PackProgress progress;
  bool finished = false;
  PackOutcome outcome;
};

class PackFetcher {
 public:
  PackFetcher(PackJobSetup setup, std::unique_ptr<PackSource> source);
  PackFetcher(const PackFetcher&) = delete;
  PackFetcher& operator=(const PackFetcher&) = delete;
  ~PackFetcher();

  // False when already started, without a source, or when no thread could be made.
  bool start();
  PackStatus poll() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    PackProgress progress;
    bool finished = false;
    PackOutcome outcome;
    std::atomic<bool> stop{false};
  };

  double stopWait_ = 3.0;
  PackJobSetup setup_;
  std::unique_ptr<PackSource> source_;
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace lum::win
