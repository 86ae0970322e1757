#include "hearing/SoundCapture.h"

#include <system_error>

#include "hearing/CaptureMachine.h"
#include "os/Log.h"
#include "os/SoundClock.h"
#include "os/ThreadName.h"

namespace lum::win {

namespace {

// The thread asks the system to run it ahead of ordinary work; a refusal is logged once in the program's life.
void raisePriority() {
  static std::atomic<bool> told{false};
  const std::string refused = os::raiseSoundThreadPriority();
  if (!refused.empty() && !told.exchange(true)) {
    logOut("hearing: the capture thread keeps its usual priority (refused: %s)\n", refused.c_str());
  }
}

}  // namespace

SoundCapture::SoundCapture(SoundRings& rings) : SoundCapture(rings, os::makePulseLoopback()) {}

SoundCapture::SoundCapture(SoundRings& rings, std::unique_ptr<os::LoopbackSource> source)
    : rings_(rings), source_(std::move(source)) {
  thread_ = std::thread([this] { run(); });
}

SoundCapture::~SoundCapture() { stop(); }

void SoundCapture::post(CaptureCommand command) { commands_.post(std::move(command)); }

void SoundCapture::pause() { post({CaptureCommand::Kind::pause, {}}); }

void SoundCapture::resume() { post({CaptureCommand::Kind::resume, {}}); }

void SoundCapture::stop() {
  stopRequested_.store(true);
  wake_.signal();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
  }
  thread_.join();
}

void SoundCapture::run() {
  os::nameThisThread("lum-capture");
  raisePriority();
  CaptureMachine machine(rings_, *source_, commands_, board_);
  machine.begin(os::soundSeconds());
  while (!stopRequested_.load()) {
    machine.beforeWait(os::soundSeconds());
    // The thread waits in the sound server's own loop, so that packets reach it with no other thread between;
    // a post and a stop end that wait as they would end the event's.
    const double rest = machine.restAfter(os::soundSeconds());
    if (!source_->wait(rest)) wake_.waitFor(rest);
    if (machine.streamOpen()) {
      const CaptureMachine::Reading reading = machine.readPackets();
      machine.settleReading(reading, os::soundSeconds());
    }
  }
  machine.end();
}

std::string hearingStatusLine(const CaptureStatus& status) {
  if (status.state == CaptureState::listening) return "hearing: " + status.device + ", " + status.format;
  if (status.state != CaptureState::failed) return {};
  std::string number = "sound error " + std::to_string(status.lastError);
  if (!status.failureWords.empty()) number += ", the server's words: " + status.failureWords;
  if (status.opens == 0) {
    return "hearing: nothing heard yet, " + std::string(os::soundErrorText(status.lastError)) + " (" + number +
           "); tried again";
  }
  // After sound was heard, a server that no longer answers is one that went away.
  if (status.lastError == static_cast<int32_t>(os::SoundError::serverDown)) {
    return "hearing: the sound server went away (" + number + "); tried again";
  }
  return "hearing: hearing stopped, " + std::string(os::soundErrorText(status.lastError)) + " (" + number +
         "); tried again";
}

}  // namespace lum::win
