#pragma once
// Hears whatever the computer plays: one capture thread keeps a loopback recording of the default output open
// across output changes, pauses and failures, turns every packet into mono floats in the sound rings, and
// reports what it hears through a small status the shell reads once a frame.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "hearing/CaptureParts.h"
#include "hearing/SoundRings.h"
#include "os/SoundSource.h"

namespace lum::win {

class SoundCapture {
 public:
  // Starts the capture thread over the sound server; throws the standard system error when it cannot start.
  explicit SoundCapture(SoundRings& rings);
  // The same over another source (tests).
  SoundCapture(SoundRings& rings, std::unique_ptr<os::LoopbackSource> source);
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;
  ~SoundCapture();

  // Queues a command for the thread (at most 256 wait; more are dropped) and wakes it.
  void post(CaptureCommand command);
  // Closes the stream until `resume`, which reopens it a second later.
  void pause();
  void resume();
  // Ends and joins the thread; throws when called on the capture thread itself.
  void stop();

  CaptureStatus status() const { return board_.read(); }

 private:
  void run();

  SoundRings& rings_;
  std::unique_ptr<os::LoopbackSource> source_;
  WakeEvent wake_{[this] { source_->wakeUp(); }};
  CommandQueue commands_{wake_};
  StatusBoard board_;
  std::atomic<bool> stopRequested_{false};
  std::thread thread_;
};

// The shell's log line for a status: "hearing: <output>, <format>" while listening; when failed, "hearing:
// nothing heard yet, <what failed> (sound error <n>); tried again" before any stream was open, and after one
// was, that the sound server went away or that hearing stopped and why (with the server's own words for the
// failure after the number when it gave them); empty otherwise.
std::string hearingStatusLine(const CaptureStatus& status);

}  // namespace lum::win
