#include "hearing/SoundCapture.h"

#include <cstdio>
#include <system_error>

#include "hearing/CaptureMachine.h"
#include "os/Log.h"
#include "os/SoundClock.h"
#include "os/ThreadName.h"

namespace lum::win {

namespace {

constexpr double longestWait = 0.01;  // seconds the thread sleeps at most, so commands are seen within a pass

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
  CaptureMachine machine(rings_, *source_, commands_, wake_, board_);
  machine.begin(os::soundSeconds());
  while (!stopRequested_.load()) {
    machine.beforeWait(os::soundSeconds());
    wake_.waitFor(longestWait);
    if (machine.streamOpen()) {
      const CaptureMachine::Reading reading = machine.readPackets();
      machine.settleReading(reading, os::soundSeconds());
    }
  }
  machine.end();
}

std::string hearingStatusLine(const CaptureStatus& status) {
  char line[400];
  if (status.state == CaptureState::listening) {
    std::snprintf(line, sizeof line, "hearing: %s, %s", status.device.c_str(), status.format.c_str());
  } else if (status.state != CaptureState::failed) {
    return {};
  } else if (status.opens == 0) {
    std::snprintf(line, sizeof line, "hearing: nothing heard yet, %s (sound error %d); tried again",
                  os::soundErrorText(status.lastError), status.lastError);
  } else if (status.lastError == static_cast<int32_t>(os::SoundError::serverDown)) {
    // After sound was heard, a server that no longer answers is one that went away.
    std::snprintf(line, sizeof line, "hearing: the sound server went away (sound error %d); tried again",
                  status.lastError);
  } else {
    std::snprintf(line, sizeof line, "hearing: hearing stopped, %s (sound error %d); tried again",
                  os::soundErrorText(status.lastError), status.lastError);
  }
  return line;
}

}  // namespace lum::win
