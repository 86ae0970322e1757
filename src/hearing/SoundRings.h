#pragma once
// The one block through which sound passes from the capture thread to the analysis thread: rings of the newest
// 65,536 samples (the mono mix, and the left and right channels apart for places that weigh their balance) with
// their write totals, two peak levels the shell reads, the stream's sample rate, and the
// lock and condition variable on which the analysis thread sleeps.
//
// One writer (the capture thread) and one reader (the analysis pump) share the ring without a lock: the writer
// stores `writing` before a chunk's samples and `written` after them; the reader loads `written` before copying
// and `writing` after, and copies again when the writer may have overtaken it.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace lum {

class SoundRings {
 public:
  static constexpr std::size_t ringSize = 65536;
  static constexpr std::size_t chunkFrames = 4096;

  // Capture thread: interleaved frames mixed to mono (the mean of the channels), a non-finite sample counting
  // as 0; the first two channels are also kept apart as left and right (a one-channel stream gives both its one
  // channel and reads as not stereo); raises both peaks to the loudest sample.
  void append(const float* samples, std::size_t frames, std::size_t channels);
  // Capture thread: that many zero samples in every ring; the peaks and the stereo flag stay as they are.
  void appendSilence(std::size_t frames);
  // Capture thread, at every opened stream: the since-open peak and the frame peak go back to 0, the rate is set.
  void startStream(double sampleRate);

  // The loudest sample since the last call, taken and cleared in one step so that no sound in between is lost.
  float takeFramePeak() { return framePeak_.exchange(0.0f); }
  // The loudest sample since the current stream opened.
  float openPeak() const { return openPeak_.load(); }
  // Frames appended since the start, sound and silence.
  uint64_t total() const { return total_.load(); }
  double sampleRate() const { return sampleRate_.load(); }
  // Whether the newest appended sound had two channels or more.
  bool stereo() const { return stereo_.load(); }

  // Analysis pump: waits until an append after `seen` (then answers its count), a stop, or the timeout.
  uint64_t waitForSound(uint64_t seen, double timeoutSeconds);
  // Sets the stop flag once and wakes every waiter.
  void stop();
  bool stopped();

  // Copies the newest min(count, ring size, written) samples, oldest first, into `out`; answers how many were copied, or
  // nothing when the writer overran the copy twice. With `end`, also answers the sample number just after the
  // newest copied (the samples written when the copy was taken), so that what the copy holds and the count it
  // ends at are taken together while the writer runs on.
  std::size_t copyNewest(float* out, std::size_t count, uint64_t* end = nullptr) const;
  // The same for the mono mix into `out` and, from the same writes, the left and right channels into `left` and
  // `right` (each `count` long).
  std::size_t copyNewest(float* out, float* left, float* right, std::size_t count, uint64_t* end = nullptr) const;

  uint64_t written() const { return written_.load(std::memory_order_acquire); }
  uint64_t writing() const { return writing_.load(std::memory_order_acquire); }

 private:
  struct Chunk {
    const float* mono;
    const float* left;
    const float* right;
  };
  using Ring = std::array<std::atomic<float>, ringSize>;

  void storeChunk(Chunk chunk, std::size_t count);
  void announce(std::size_t frames);
  bool copyOnce(float* out, float* left, float* right, std::size_t count, std::size_t& copied, uint64_t& end) const;

  Ring ring_{};
  Ring left_{};
  Ring right_{};
  std::atomic<bool> stereo_{false};
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> writing_{0};
  std::atomic<float> framePeak_{0.0f};
  std::atomic<float> openPeak_{0.0f};
  std::atomic<uint64_t> total_{0};
  std::atomic<double> sampleRate_{0.0};

  std::mutex lock_;
  std::condition_variable arrived_;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

}  // namespace lum
