/*
 * Moves sound from the capture thread to the analysis thread. `append` measures the peak, then
 * mixes frames in 4,096-frame chunks into stack arrays. `storeChunk` raises `writing_` before
 * storing a chunk's samples and `written_` after them, and `announce` counts the frames and wakes
 * the waiter. Readers copy the newest samples through `copyOnce` and get a second try from
 * `copyNewest` when the writer may have overrun them. Peaks are raised without a lock by
 * compare-and-swap.
 */
#include "hearing/SoundRings.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace lum {

namespace {

// A NaN or infinity counts as silence, so it can never enter the mix or win the peak.
float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Raises the level to `peak` unless another raise already went higher; never lowers it.
void raise(std::atomic<float>& level, float peak) {
  float current = level.load();
  // On a failed exchange `current` is reloaded. The loop ends once the stored level is at least
  // `peak`, and a spurious failure only retries.
  while (peak > current && !level.compare_exchange_weak(current, peak)) {
  }
}

}  // namespace

void SoundRings::append(const float* samples, std::size_t frames, std::size_t channels) {
  if (samples == nullptr || frames == 0 || channels == 0) return;
  float peak = 0.0f;
  // The peak is taken over every channel of every frame, before mixing, so a loud channel shows
  // even when the mono mix cancels it.
  for (std::size_t i = 0; i < frames * channels; ++i) peak = std::max(peak, std::fabs(finiteOrZero(samples[i])));
  raise(framePeak_, peak);
  raise(openPeak_, peak);

  // Adding each channel times 1/channels gives the mean. For example, stereo 0.5 and -0.5 mixes to
  // 0.
  const float share = 1.0f / static_cast<float>(channels);
  // A one-channel stream fills `right` from channel 0.
  const std::size_t rightChannel = channels > 1 ? 1 : 0;
  std::array<float, chunkFrames> mono;
  std::array<float, chunkFrames> left;
  std::array<float, chunkFrames> right;
  // For example, 10,000 frames are stored as 4,096, 4,096 and 1,808, so the stack arrays stay a
  // fixed size.
  for (std::size_t first = 0; first < frames; first += chunkFrames) {
    const std::size_t count = std::min(chunkFrames, frames - first);
    for (std::size_t f = 0; f < count; ++f) {
      const float* frame = samples + (first + f) * channels;
      float sum = 0.0f;
      for (std::size_t c = 0; c < channels; ++c) sum += finiteOrZero(frame[c]) * share;
      mono[f] = sum;
      left[f] = finiteOrZero(frame[0]);
      right[f] = finiteOrZero(frame[rightChannel]);
    }
    storeChunk({mono.data(), left.data(), right.data()}, count);
  }
  // The stereo flag is set only after the samples are stored.
  stereo_.store(channels > 1);
  // There is one announcement per append, not per chunk, so a waiter wakes once for the whole
  // block.
  announce(frames);
}

void SoundRings::appendSilence(std::size_t frames) {
  if (frames == 0) return;
  static constexpr std::array<float, chunkFrames> zeros{};
  for (std::size_t first = 0; first < frames; first += chunkFrames) {
    storeChunk({zeros.data(), zeros.data(), zeros.data()}, std::min(chunkFrames, frames - first));
  }
  announce(frames);
}

void SoundRings::storeChunk(Chunk chunk, std::size_t count) {
  // A relaxed load is enough here because only the capture thread stores `written_`.
  const uint64_t start = written_.load(std::memory_order_relaxed);
  writing_.store(start + count, std::memory_order_relaxed);
  // The release fence orders the raised `writing_` before every sample store below. A reader whose
  // copy caught any of these samples then sees the raised `writing_` after its own acquire fence.
  std::atomic_thread_fence(std::memory_order_release);
  for (std::size_t i = 0; i < count; ++i) {
    // Positions grow without end and only their remainder picks the slot, so sample p and sample p
    // + 65,536 share a slot.
    const std::size_t at = (start + i) % ringSize;
    ring_[at].store(chunk.mono[i], std::memory_order_relaxed);
    left_[at].store(chunk.left[i], std::memory_order_relaxed);
    right_[at].store(chunk.right[i], std::memory_order_relaxed);
  }
  // The release store publishes the chunk; readers acquire `written_` before copying up to it.
  written_.store(start + count, std::memory_order_release);
}

void SoundRings::announce(std::size_t frames) {
  // `total_` counts frames, while `generation_` counts appends.
  total_.fetch_add(frames);
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Changing the generation under the lock means a waiter cannot check the predicate, miss this
    // change and then sleep through the notify.
    ++generation_;
  }
  arrived_.notify_one();
}

void SoundRings::startStream(double sampleRate) {
  openPeak_.store(0.0f);
  sampleRate_.store(sampleRate);
  framePeak_.store(0.0f);
}

uint64_t SoundRings::waitForSound(uint64_t seen, double timeoutSeconds) {
  std::unique_lock<std::mutex> guard(lock_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  // The predicate ignores spurious wakes. On a timeout the answer equals `seen` when nothing
  // arrived.
  arrived_.wait_until(guard, deadline, [&] { return generation_ != seen || stop_; });
  return generation_;
}

void SoundRings::stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  arrived_.notify_all();
}

bool SoundRings::stopped() {
  std::lock_guard<std::mutex> guard(lock_);
  return stop_;
}

bool SoundRings::copyOnce(float* out, float* left, float* right, std::size_t count, std::size_t& copied,
                          uint64_t& end) const {
  // The acquire load makes every sample below `newest` visible to the copy.
  const uint64_t newest = written_.load(std::memory_order_acquire);
  // For example, a count of 2,048 with only 1,000 written copies samples 0 to 999.
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(std::min(count, ringSize), newest));
  const uint64_t start = newest - n;
  for (std::size_t i = 0; i < n; ++i) out[i] = ring_[(start + i) % ringSize].load(std::memory_order_relaxed);
  if (left != nullptr && right != nullptr) {
    for (std::size_t i = 0; i < n; ++i) {
      left[i] = left_[(start + i) % ringSize].load(std::memory_order_relaxed);
      right[i] = right_[(start + i) % ringSize].load(std::memory_order_relaxed);
    }
  }
  // The fence pairs with the writer's release fence, so a `writing_` loaded after it is at least
  // as new as any sample the copy caught. For example, with start 100,000 the copy holds while
  // `writing_` ≤ 165,536.
  std::atomic_thread_fence(std::memory_order_acquire);
  copied = n;
  end = newest;
  // Past this distance the writer may already have stored over the oldest sample copied.
  return writing_.load(std::memory_order_relaxed) - start <= ringSize;
}

std::size_t SoundRings::copyNewest(float* out, std::size_t count, uint64_t* end) const {
  return copyNewest(out, nullptr, nullptr, count, end);
}

std::size_t SoundRings::copyNewest(float* out, float* left, float* right, std::size_t count, uint64_t* end) const {
  std::size_t copied = 0;
  uint64_t newest = 0;
  // The copy is tried twice; if both tries are overrun, the answer is 0 and `end` is left
  // untouched.
  if (!copyOnce(out, left, right, count, copied, newest) && !copyOnce(out, left, right, count, copied, newest)) {
    return 0;
  }
  if (end != nullptr) *end = newest;
  return copied;
}

}  // namespace lum
