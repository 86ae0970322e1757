#include "app/WriteBehind.h"

#include <exception>
#include <utility>

#include "os/Log.h"
#include "os/ThreadName.h"

namespace lum::win {
namespace {

// A job reports its own failures; one that throws all the same is told in the log and the writer goes on, so
// that the jobs after it in the batch and every later batch still run.
void runJob(const std::string& key, const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& error) {
    logErr("writer: a job for %s failed: %s\n", key.c_str(), error.what());
  } catch (...) {
    logErr("writer: a job for %s failed: an error of unknown kind\n", key.c_str());
  }
}

}  // namespace

WriteBehind::WriteBehind() : thread_([this] { work(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WriteBehind::put(const std::string& key, std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    pending_[key] = std::move(job);
    ++queued_;
  }
  wake_.notify_all();
}

void WriteBehind::drain() {
  std::unique_lock lock(mutex_);
  const std::uint64_t asked = queued_;
  finished_.wait(lock, [&] { return done_ >= asked; });
}

void WriteBehind::work() {
  os::nameThisThread("lum writer");
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !pending_.empty() || stop_; });
    // Stopping still runs whatever waits: the thread ends only with nothing pending.
    if (pending_.empty()) return;
    std::map<std::string, std::function<void()>> batch;
    batch.swap(pending_);
    const std::uint64_t batchCount = queued_;
    lock.unlock();
    for (const auto& [key, job] : batch) {
      if (job) runJob(key, job);
    }
    lock.lock();
    done_ = batchCount;
    finished_.notify_all();
    batch.clear();
  }
}

}  // namespace lum::win
