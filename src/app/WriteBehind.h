#pragma once
// The background writer: kept files are written off the main thread by one long-lived thread, so that neither
// drawing nor the user interface waits on the disk. Work arrives as keyed jobs; a job queued under a key
// replaces a job of that key still waiting, so a file that changes often is written only in its latest form
// and the backlog never exceeds one job a key. Jobs run in batches, in the byte order of their keys
// ("pictures", "pipelines", "pipelines asked", "settings", "videos").
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lum::win {

class WriteBehind {
 public:
  // Starts the writer thread; fails with the standard library's error when the thread cannot be started.
  WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Runs every job still waiting, then joins the thread.
  ~WriteBehind();

  // Queues the job under the key, replacing a job of that key that has not started yet. A job owns what it
  // needs (as a rule a path and the bytes to keep).
  void put(const std::string& key, std::function<void()> job);

  // Returns when every job queued before the call has run, or was replaced by a later job that has run.
  // Never called from a job: a job waiting for its own batch would never return.
  void drain();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::map<std::string, std::function<void()>> pending_;
  std::uint64_t queued_ = 0;  // every put, also one that replaced a waiting job
  std::uint64_t done_ = 0;    // the value of queued_ when the last finished batch was taken
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lum::win
