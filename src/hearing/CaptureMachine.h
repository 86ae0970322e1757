#pragma once
// The capture thread's logic, one pass at a time: the commands, the capture states with their retry times, the
// opening of a stream on the default output, the reading of its packets into the sound rings, and the silence
// owed while the output plays nothing. The thread (SoundCapture) only adds the clock and the waits, so that
// tests can drive every pass with times of their own.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hearing/CaptureParts.h"
#include "hearing/SoundFormat.h"
#include "hearing/SoundRings.h"
#include "os/SoundSource.h"

namespace lum::win {

class CaptureMachine {
 public:
  static constexpr int mostPacketsAPass = 1000;

  CaptureMachine(SoundRings& rings, os::LoopbackSource& source, CommandQueue& commands, StatusBoard& board);

  // Thread start: connects to the sound server and follows its news.
  void begin(double now);
  // Before the wait: the commands, closing a stream that is no longer wanted, connecting and opening when the
  // retry time has come.
  void beforeWait(double now);
  bool streamOpen() const { return streamOpen_; }

  // After the wait, while a stream is open: the packets waiting, then (with the time read after them) the
  // failure, the sound handed on or the silence owed.
  struct Reading {
    os::SoundError error = os::SoundError::none;
    bool received = false;
    uint64_t frames = 0;  // received, sound and silent packets alike
  };
  Reading readPackets();
  void settleReading(const Reading& reading, double readTime);

  // How long the thread may sleep after the pass at `now` when nothing wakes it (packets, commands and stop all
  // end the wait): a stream that receives sound until silence would be owed, a silent one 10 ms so that its
  // silence keeps pace, a closed or failed capture until its retry time; never longer than a second.
  double restAfter(double now) const;

  // Thread end: closes everything and publishes the stopping state.
  void end();

  const CaptureStatus& threadStatus() const { return status_; }
  double retryAt() const { return retryAt_; }

 private:
  // Server news become commands for the next pass.
  class DeviceNews final : public os::SoundNews {
   public:
    explicit DeviceNews(CommandQueue& commands) : commands_(commands) {}
    void defaultChanged(const std::string& device) override;
    void deviceGone(const std::string& device) override;

   private:
    CommandQueue& commands_;
  };

  void apply(const CaptureCommand& command, double now);
  void connect(double now);
  void openStream(double now);
  void failOpen(double now, os::SoundError error, const std::string& formatText);
  void closeStream();
  void convertPacket(const std::byte* data, uint32_t frames);
  void appendConverted(uint32_t skipped = 0);
  void takeBack(const Reading& reading, double readTime);
  void oweSilence(double readTime);
  void noteFailure(double now, os::SoundError error);
  void noteReadFailure(double readTime, os::SoundError error);
  void publish(const std::string& formatText) { board_.publish(status_, formatText); }
  bool waitingToOpen(double now) const;

  SoundRings& rings_;
  os::LoopbackSource& source_;
  CommandQueue& commands_;
  StatusBoard& board_;
  DeviceNews news_;
  std::deque<CaptureCommand> taken_;

  bool connected_ = false;
  bool watching_ = false;
  bool streamOpen_ = false;
  SoundFormat format_;
  std::vector<float> conversion_;
  uint32_t converted_ = 0;  // frames in `conversion_` not yet appended to the rings
  std::vector<std::byte> description_;

  CaptureStatus status_;  // the thread's copy; `device` is the output being heard
  double retryAt_ = 0;
  int invalidations_ = 0;
  uint64_t failures_ = 0;

  double lastSoundTime_ = 0;
  double gapStart_ = 0;
  uint64_t gapFilled_ = 0;
  double streamRate_ = 0;
  double silenceAfter_ = 0;  // seconds without packets before silence is owed, from the stream's fragment size
  // A gap filled with silence, until the sound after it is settled: the silence that late sound may still
  // cover a second time, the time of the last sound before the gap, the frames the rings got since then, and
  // when sound came again (negative while the gap lasts).
  uint64_t lent_ = 0;
  double gapAnchor_ = 0;
  uint64_t sinceAnchor_ = 0;
  double gapEnded_ = -1;
};

}  // namespace lum::win
