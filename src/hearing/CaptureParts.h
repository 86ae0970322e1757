#pragma once
// What the capture thread shares with the rest of the program: the status the shell reads, the commands it and
// the sound server's news post, and the event that wakes the thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace lum::win {

enum class CaptureState : uint8_t {
  closed = 0,     // no stream; one is opened when the retry time has come
  listening = 1,  // a stream is open and read
  failed = 2,     // the last open or read failed; another open is tried when the retry time has come
  paused = 3,     // closed on request until resumed
  stopping = 4,   // the thread is ending
};

enum class CaptureReason : uint8_t {
  none = 0,
  noDevice = 1,          // no output to listen to
  takenExclusively = 2,  // another program holds the output for itself
  audioServiceDown = 3,  // no sound server answers
  accessDenied = 4,      // the sound server refused us
  otherError = 5,        // anything else, and an output that went away four times in a row while opening
};

struct CaptureStatus {
  CaptureState state = CaptureState::closed;
  CaptureReason reason = CaptureReason::none;
  int32_t lastError = 0;     // the sound error of the last failure (lum::os::SoundError), kept through successes
  std::string failureWords;  // the sound server's own words for that failure, empty when it gave none
  uint64_t opens = 0;        // streams opened so far
  std::string device;        // the output last opened; emptied by a failure, a pause or the output's going away
  std::string format;        // the stream's format text; empty unless listening (or the refusal of a format)
};

struct CaptureCommand {
  enum class Kind : uint8_t { defaultChanged = 0, deviceGone = 1, pause = 2, resume = 3 };
  Kind kind = Kind::defaultChanged;
  std::string device;  // an output's identifier, may be empty
};

// An auto-reset event: a signal wakes one wait, or the next one when nobody waits.
class WakeEvent {
 public:
  WakeEvent() = default;
  // Every signal also calls `alsoSignal`, which ends a wait of another kind (the sound server's own).
  explicit WakeEvent(std::function<void()> alsoSignal) : alsoSignal_(std::move(alsoSignal)) {}
  void signal();
  // Waits until signalled or the time is up; answers whether it was signalled, and resets it.
  bool waitFor(double seconds);

 private:
  std::mutex mutex_;
  std::condition_variable signalled_;
  bool set_ = false;
  std::function<void()> alsoSignal_;
};

// The commands waiting for the capture thread; at most 256 wait, and a post always wakes the thread.
class CommandQueue {
 public:
  static constexpr std::size_t mostWaiting = 256;

  explicit CommandQueue(WakeEvent& wake) : wake_(wake) {}
  void post(CaptureCommand command);
  // Swaps the waiting commands into `taken` (emptied first), in the order they were posted.
  void takeAll(std::deque<CaptureCommand>& taken);

 private:
  WakeEvent& wake_;
  std::mutex mutex_;
  std::deque<CaptureCommand> waiting_;
};

// The status under its own lock.
class StatusBoard {
 public:
  // Copies the thread's status in; the format text replaces the old one unless it is empty while listening.
  void publish(const CaptureStatus& thread, const std::string& formatText);
  CaptureStatus read() const;

 private:
  mutable std::mutex mutex_;
  CaptureStatus status_;
};

}  // namespace lum::win
