// lum-hear: listens to what the computer plays for a while, through the program's whole hearing chain (capture,
// rings, analysis pump, shared listener), and logs what was heard the way the program's log does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "hearing/AnalysisPump.h"
#include "hearing/Listener.h"
#include "hearing/SoundCapture.h"
#include "hearing/SoundRings.h"
#include "os/Log.h"
#include "os/SoundClock.h"

namespace {

// Period of one polling pass, about 16.7 ms.
constexpr double frameSeconds = 1.0 / 60.0;

constexpr char usageText[] =
    "usage: lum-hear [--seconds N]\n"
    "  listens to what the computer plays for N seconds (8 unless told, at most 86400) through the program's\n"
    "  hearing chain, and logs what was heard as the program's log does\n";

// Running totals over the whole listen; tempo and confidence keep only the latest snapshot's
// values, not sums.
struct Heard {
  int onsets = 0, kicks = 0, hats = 0, mids = 0;
  float loudest = 0;
  float tempo = 0, confidence = 0;
};

// Accepts only "--seconds N" pairs, the last one winning; "--seconds 12x", "--seconds 0", a
// missing value or any other word make it answer false. The negated range test also rejects NaN.
bool parseSeconds(int argc, char** argv, double& seconds) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") != 0 || i + 1 >= argc) return false;
    char* end = nullptr;
    seconds = std::strtod(argv[++i], &end);
    if (end == argv[i] || *end != '\0' || !(seconds > 0 && seconds <= 86400)) return false;
  }
  return true;
}

// The capture's status as the program's log tells it: a line whenever its state or its count of opens changes.
class StatusWatch {
 public:
  // Answers true when the status changed.
  bool look(const lum::win::CaptureStatus& status) {
    // The first call always logs, because seen_ is still false.
    if (seen_ && status.state == last_.state && status.opens == last_.opens) return false;
    seen_ = true;
    last_ = status;
    const std::string line = lum::win::hearingStatusLine(status);
    if (!line.empty()) lum::logOut("%s\n", line.c_str());
    if (status.state == lum::win::CaptureState::failed && !status.format.empty()) {
      lum::logOut("hearing: %s\n", status.format.c_str());
    }
    lum::flushLog();
    return true;
  }

 private:
  bool seen_ = false;
  lum::win::CaptureStatus last_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usageText, stdout);
    return 0;
  }
  double seconds = 8;
  if (!parseSeconds(argc, argv, seconds)) {
    std::fputs(usageText, stderr);
    return 2;
  }
  lum::setVerbose(lum::verboseWanted(std::getenv("LUM_VERBOSE")));
  const double start = lum::os::soundSeconds();
  auto rings = std::make_unique<lum::SoundRings>();
  auto listener = std::make_shared<lum::Listener>();
  listener->setPrivateMode(false);
  auto capture = std::make_unique<lum::win::SoundCapture>(*rings);
  auto pump = std::make_unique<lum::AnalysisPump>(*rings, listener, 1);

  StatusWatch watch;
  Heard heard;
  bool firstSound = false;
  lum::Heard snapshot;
  // The rate the samples grow at is measured from the first stream's opening.
  double openedAt = -1;
  uint64_t totalAtOpen = 0;
  // The loop runs on the sound clock; now is read again after each sleep.
  for (double now = start; now - start < seconds; now = lum::os::soundSeconds()) {
    const lum::win::CaptureStatus status = capture->status();
    // look sits on the left of the &&, so it runs on every pass and status changes are still
    // logged after openedAt is set.
    if (watch.look(status) && openedAt < 0 && status.state == lum::win::CaptureState::listening) {
      openedAt = now;
      // The sample total at the first open is the base for the rate: the growth since then is
      // divided by the time since then.
      totalAtOpen = rings->total();
    }
    const float peak = rings->takeFramePeak();
    heard.loudest = std::max(heard.loudest, peak);
    if (!firstSound && peak > 0) {
      firstSound = true;
      lum::logOut("hearing: the first sound, %.1f s after the start, loudest %.3f\n", now - start, peak);
      lum::flushLog();
    }
    // Counts are added only when heardAt answers true.
    if (listener->heardAt(snapshot, now)) {
      heard.onsets += snapshot.onset;
      heard.kicks += snapshot.kick;
      heard.hats += snapshot.hat;
      heard.mids += snapshot.mid;
      heard.tempo = snapshot.tempoGuess;
      heard.confidence = snapshot.tempoConfidence;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds));
  }
  const double end = lum::os::soundSeconds();
  // Zero when no stream ever opened, which makes the printed rate 0 instead of a division by zero.
  const double listened = openedAt < 0 ? 0.0 : end - openedAt;
  const uint64_t samples = rings->total();

  // The pump is stopped before the capture; the last look logs the status the capture ends in.
  pump->stop();
  capture->stop();
  watch.look(capture->status());
  // For example, 384000 samples gained over 8 s since the open print as 48000 a second.
  lum::logOut("hearing: %llu samples in %.1f s, %.0f a second since the first stream opened, at %.0f Hz; "
              "loudest %.3f\n",
              static_cast<unsigned long long>(samples), end - start,
              listened > 0 ? static_cast<double>(samples - totalAtOpen) / listened : 0.0, rings->sampleRate(),
              heard.loudest);
  lum::logOut("hearing: %d onsets, %d kicks, %d hats, %d mid-band hits; tempo guess %.1f beats a minute "
              "(confidence %.2f)\n",
              heard.onsets, heard.kicks, heard.hats, heard.mids, heard.tempo, heard.confidence);
  // The pump and the capture are given *rings, so they are destroyed before the rings.
  pump.reset();
  capture.reset();
  rings.reset();
  return 0;
}
