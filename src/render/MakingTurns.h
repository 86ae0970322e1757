#pragma once
// Making beside the frames shares a few turns. A place being opened may start many threads (its pipelines made
// together, a painting's pipelines and kernels made ahead, its bakes), and each compile keeps a processor busy:
// a thread put beneath the frames holds a turn while the driver makes a pipeline, so that no more of them make
// at once than leave the frames a processor. Other threads (the frames' own, the quiet warm-up) pass freely.
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace lum::render {

class MakingTurns {
 public:
  explicit MakingTurns(std::size_t turns);

  // Waits until a turn is free and takes it; gives it back.
  void take();
  void giveBack();
  std::size_t held() const;
  // How many threads wait in `take` for a turn now.
  std::size_t waiting() const;
  std::size_t turns() const { return turns_; }

  // The turns of this process: as many as the threads beside the frames may keep busy on the processors it
  // may run on when first asked.
  static MakingTurns& forMaking();

 private:
  const std::size_t turns_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t held_ = 0;
  std::size_t waiting_ = 0;
};

// Holds one of the process's making turns while alive when the calling thread is beneath the frames.
class MakingTurn {
 public:
  MakingTurn();
  ~MakingTurn();
  MakingTurn(const MakingTurn&) = delete;
  MakingTurn& operator=(const MakingTurn&) = delete;

 private:
  bool held_ = false;
};

}  // namespace lum::render
