#pragma once
// A thread's account of the pipelines and kernels it makes: the opening of a place installs one so that what
// its pipelines cost (count, longest, first delay) can be told afterwards, and pipelines made at once on pool
// tasks book to the caller's context.
#include <array>
#include <atomic>
#include <cstdint>

namespace lum::render {

class ShaderMaking {
 public:
  static constexpr int kSlots = 64;

  explicit ShaderMaking(std::int64_t startNanoseconds);

  // The context of the calling thread, or null; and its make clock (the time of its last booking).
  static ShaderMaking* current();
  static void install(ShaderMaking* context);
  static std::int64_t& mark();

  // The first free slot (0 to 63), now holding the start time, or -1 when all are taken.
  int claimSlot(std::int64_t startNanoseconds);
  void clearSlot(int slot);
  // Books one make's duration; answers the result unchanged.
  template <typename Result>
  Result timeMake(Result result, std::int64_t elapsedNanoseconds) {
    book(elapsedNanoseconds);
    return result;
  }

  std::uint32_t makes() const { return makes_.load(); }
  std::int64_t longestNanoseconds() const { return longest_.load(); }
  // Every make's duration summed: more than the wall time when makes ran together.
  std::int64_t totalNanoseconds() const { return total_.load(); }
  std::int64_t lastNanoseconds() const { return last_.load(); }
  std::int64_t firstDelayNanoseconds() const { return firstDelay_.load(); }
  std::int64_t startNanoseconds() const { return start_; }

 private:
  void book(std::int64_t elapsedNanoseconds);

  const std::int64_t start_;
  std::atomic<std::uint32_t> makes_{0};
  std::atomic<std::int64_t> last_{-1};
  std::atomic<std::int64_t> longest_{0};
  std::atomic<std::int64_t> total_{0};
  std::atomic<std::int64_t> firstDelay_{-1};
  std::array<std::atomic<std::int64_t>, kSlots> slots_{};
};

// The steady clock in nanoseconds, the unit of every time above.
std::int64_t steadyNanoseconds();

}  // namespace lum::render
