#pragma once
// The threads the cousins' hair is solved on. They are started once, the first time a frame asks for them, and
// then wait between frames: each frame hands every worker its number, the calling thread works as worker 0, and
// `run` returns once all have finished. A worker whose thread could not be started (the system refused it) is
// done by the calling thread instead, so a frame always solves every head.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lum {

class HairSolveCrew {
 public:
  // Starts a thread running `body`; may throw std::system_error as std::thread's constructor does.
  using Starter = std::function<std::thread(std::function<void()>)>;
  using Job = std::function<void(std::uint32_t worker)>;

  explicit HairSolveCrew(Starter starter = startThread);
  ~HairSolveCrew();
  HairSolveCrew(const HairSolveCrew&) = delete;
  HairSolveCrew& operator=(const HairSolveCrew&) = delete;

  // Runs job(0) .. job(workers - 1), each exactly once, and returns when all are done. The job must outlive
  // the call and is only read.
  void run(std::uint32_t workers, const Job& job);

  // Threads that are running and waiting for frames.
  std::uint32_t threads() const;

  static std::thread startThread(std::function<void()> body);

 private:
  void startWorkers(std::uint32_t workers);
  void serve(std::uint32_t worker);

  Starter starter_;
  std::vector<std::optional<std::thread>> threads_;  // worker w's thread at w - 1; empty when refused
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const Job* job_ = nullptr;
  std::uint32_t workers_ = 0;  // this frame's count
  std::uint64_t round_ = 0;
  std::uint32_t pending_ = 0;
  bool stopping_ = false;
};

}  // namespace lum
