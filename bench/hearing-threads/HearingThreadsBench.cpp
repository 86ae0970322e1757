// The hearing's threads while music plays: a private sound server with a null sink as its default output plays
// a file of music-like sound (a kick every beat at 120 beats a minute, a hat every half beat, a melody over a
// held chord, 48 kHz stereo floats), and the hearing listens to the sink's monitor as the program does: the
// capture thread (which runs the sound server's client itself), the analysis pump, a beat tracker fed the new samples
// as a place feeds it, and the melody tracker's analyses (the newest 0.708 s, four times a second, as its pool
// runs them). A frame clock of sixty ticks a second hands the trackers their work. After the stream settles, each thread's CPU time over 30 s is read from
// /proc/self/task by the thread's name and printed as a share of one core.
// Usage: lum-bench-hearing-threads [WEIGHTS]; the weights default to the build folder's.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hearing/AnalysisPump.h"
#include "hearing/BeatNetTracker.h"
#include "hearing/Listener.h"
#include "hearing/MelodyTracker.h"
#include "hearing/SoundCapture.h"
#include "hearing/SoundRings.h"
#include "hearing/WavFile.h"
#include "os/SoundClock.h"
#include "os/ThreadName.h"
#include "support/BenchMusic.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace {

using lum::testing::ChildProcess;

constexpr double measuredSeconds = 30.0;
constexpr double settleSeconds = 2.0;
constexpr int playedRate = 48000;
constexpr double frameSeconds = 1.0 / 60;
constexpr double melodyEvery = 0.25;
constexpr double melodySeconds = 0.708;

// Names as the threads give them; the sound server's client runs on the capture thread.
constexpr const char* captureThread = "lum-capture";
constexpr const char* analysisThread = "lum-analysis";
constexpr const char* beatThread = "lum-beats";
constexpr const char* melodyThread = "lum-melody";

template <typename Done>
bool waitFor(double seconds, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A sound server of the benchmark's own, living in its folder, with a 48 kHz stereo float null sink.
class PrivateServer {
 public:
  explicit PrivateServer(const lum::testing::TempFolder& folder) {
    ::setenv("HOME", folder.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    ::unsetenv("PULSE_SERVER");
    ChildProcess server("/usr/bin/pulseaudio",
                        {"--daemonize=yes", "--exit-idle-time=-1", "--system=false", "-n",
                         "--load=module-null-sink sink_name=lum_bench rate=48000 format=float32le channels=2",
                         "--load=module-native-protocol-unix", "--log-target=file:" + folder.file("pulse.log")},
                        {});
    started_ = server.started() && server.waitForExit(10) == 0 &&
               waitFor(5, [] { return lum::os::makePulseLoopback()->connect() == lum::os::SoundError::none; });
  }
  ~PrivateServer() {
    ChildProcess kill("/usr/bin/pulseaudio", {"--kill"}, {});
    kill.waitForExit(5);
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

// CPU seconds of each of this process's threads by name, summed over threads of the same name.
std::map<std::string, double> threadSeconds() {
  std::map<std::string, double> seconds;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream file(task.path() / "stat");
    std::string line;
    if (!std::getline(file, line)) continue;
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // After the name: state is field 3; user and system time are fields 14 and 15.
    for (int i = 3; i < 14 && rest >> field; ++i) {
    }
    double user = 0, system = 0;
    if (rest >> user >> system) seconds[line.substr(open + 1, close - open - 1)] += (user + system) / ticks;
  }
  return seconds;
}

// A thread of the given name that sleeps until it is handed work; the frame clock hands it out, so that the
// thread is charged for its work and one wake-up, not for a timer of its own.
class WorkerThread {
 public:
  WorkerThread(const char* name, std::function<void()> work)
      : work_(std::move(work)), thread_([this, name] {
          lum::os::nameThisThread(name);
          std::unique_lock<std::mutex> lock(mutex_);
          while (true) {
            woken_.wait(lock, [&] { return due_ || stop_; });
            if (stop_) return;
            due_ = false;
            lock.unlock();
            work_();
            lock.lock();
          }
        }) {}
  ~WorkerThread() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
    }
    woken_.notify_one();
    thread_.join();
  }
  void hand() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      due_ = true;
    }
    woken_.notify_one();
  }

 private:
  std::function<void()> work_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool due_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// The program's frame loop as far as the trackers see it: sixty ticks a second; every `beatFrames` ticks the
// beat tracker is handed the samples of those frames (its work does not depend on how the samples are cut),
// and the melody tracker whenever an analysis is due (every 0.25 s of sound).
class FrameClock {
 public:
  FrameClock(const lum::SoundRings& rings, double rate, WorkerThread& beats, WorkerThread& melody)
      : thread_([&rings, rate, &beats, &melody, this] {
          lum::os::nameThisThread("lum-frames");
          auto next = std::chrono::steady_clock::now();
          uint64_t nextMelody = 0;
          for (int tick = 1; !stop_.load(); ++tick) {
            if (tick % beatFrames == 0) beats.hand();
            const uint64_t total = rings.written();
            if (total >= nextMelody) {
              nextMelody = total + static_cast<uint64_t>(melodyEvery * rate);
              melody.hand();
            }
            next += std::chrono::microseconds(static_cast<int64_t>(frameSeconds * 1e6));
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~FrameClock() {
    stop_ = true;
    thread_.join();
  }

 private:
  static constexpr int beatFrames = 6;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The samples the rings took since the last call (at most `most`), and the stream position they end at.
class NewSamples {
 public:
  NewSamples(const lum::SoundRings& rings, std::size_t most) : rings_(rings), buffer_(most) {}
  std::span<const float> take() {
    const uint64_t total = rings_.written();
    const std::size_t wanted = static_cast<std::size_t>(std::min<uint64_t>(total - seen_, buffer_.size()));
    seen_ = total;
    const std::size_t copied = rings_.copyNewest(buffer_.data(), wanted);
    return {buffer_.data(), copied};
  }
  uint64_t position() const { return seen_; }

 private:
  const lum::SoundRings& rings_;
  std::vector<float> buffer_;
  uint64_t seen_ = 0;
};

double share(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
             const std::string& name, double wall) {
  const auto was = before.find(name), is = after.find(name);
  if (is == after.end()) return 0;
  return (is->second - (was == before.end() ? 0.0 : was->second)) / wall * 100;
}

}  // namespace

int main(int argc, char** argv) {
  std::string weights = argc > 1 ? argv[1] : std::string(argv[0]);
  if (argc <= 1) weights = weights.substr(0, weights.find_last_of('/') + 1) + "../beatnet_ballroom.bin";

  lum::testing::TempFolder folder;
  PrivateServer server(folder);
  if (!server.started()) {
    std::fprintf(stderr, "No private sound server could be started (/usr/bin/pulseaudio).\n");
    return 1;
  }
  const std::string tune = folder.file("tune.wav");
  const std::vector<float> sound = lum::bench::musicLikeSound(playedRate, measuredSeconds + settleSeconds + 8, 2);
  lum::testing::writeFile(tune, lum::encodeWav(sound, playedRate, 2));

  auto rings = std::make_unique<lum::SoundRings>();
  auto shared = std::make_shared<lum::Listener>();
  shared->setPrivateMode(false);
  lum::win::SoundCapture capture(*rings);
  lum::AnalysisPump pump(*rings, shared, 1);
  if (!waitFor(5, [&] { return capture.status().state == lum::win::CaptureState::listening; })) {
    std::fprintf(stderr, "The capture did not start listening.\n");
    return 1;
  }
  ChildProcess player("/usr/bin/paplay", {tune}, {});
  if (!waitFor(5, [&] { return rings->openPeak() > 0.1f; })) {
    std::fprintf(stderr, "The played file was not heard.\n");
    return 1;
  }

  lum::Listener beats(std::make_unique<lum::BeatNetTracker>());
  if (!beats.loadBeats(weights)) return 1;
  const double rate = rings->sampleRate();
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> beatCount{0}, analyses{0};
  NewSamples beatSamples(*rings, lum::SoundRings::ringSize);
  lum::MelodyTracker::Model model;
  lum::MelodyTracker::Analysis analysis;
  std::vector<float> melodyWindow(static_cast<std::size_t>(std::ceil(melodySeconds * rate)));
  {
    WorkerThread beatWorker(beatThread, [&] {
      const std::span<const float> fresh = beatSamples.take();
      if (fresh.empty()) return;
      beats.feedBeats(fresh, beatSamples.position(), 1, rate);
      beatCount = beats.beatsNow().beatCount;
    });
    WorkerThread melodyWorker(melodyThread, [&] {
      const uint64_t total = rings->written();
      const std::size_t copied = rings->copyNewest(melodyWindow.data(), melodyWindow.size());
      if (copied < melodyWindow.size()) return;
      lum::MelodyTracker::analyse(model, melodyWindow, rate, static_cast<double>(total) / rate, 1, analysis);
      ++analyses;
    });
    FrameClock frames(*rings, rate, beatWorker, melodyWorker);
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    const auto before = threadSeconds();
    const double start = lum::os::soundSeconds();
    const uint64_t deliveriesBefore = pump.deliveries();
    const uint64_t totalBefore = rings->total();
    std::this_thread::sleep_for(std::chrono::duration<double>(measuredSeconds));
    const auto after = threadSeconds();
    const double wall = lum::os::soundSeconds() - start;
    const uint64_t deliveries = pump.deliveries() - deliveriesBefore;
    const double ringRate = static_cast<double>(rings->total() - totalBefore) / wall;
    stop = true;

    const double capturing = share(before, after, captureThread, wall);
    const double analysing = share(before, after, analysisThread, wall);
    const double beatTracking = share(before, after, beatThread, wall);
    const double melodyTracking = share(before, after, melodyThread, wall);
    std::printf("The hearing's threads over %.1f s of music played into a null sink (%s); the rings took\n"
                "%.0f frames a second.\n\n",
                wall, capture.status().format.c_str(), ringRate);
    std::printf("%-34s %12s\n", "thread", "of one core");
    std::printf("%-34s %11.2f%%\n", "capture + client (lum-capture)", capturing);
    std::printf("%-34s %11.2f%%   (%.1f deliveries a second)\n", "analysis (lum-analysis)", analysing,
                static_cast<double>(deliveries) / wall);
    std::printf("%-34s %11.2f%%   (%llu beats)\n", "beat tracker (lum-beats)", beatTracking,
                static_cast<unsigned long long>(beatCount.load()));
    std::printf("%-34s %11.2f%%   (%llu analyses)\n", "melody tracker (lum-melody)", melodyTracking,
                static_cast<unsigned long long>(analyses.load()));
    std::printf("%-34s %11.2f%%\n", "trackers together", beatTracking + melodyTracking);
    std::printf("%-34s %11.2f%%\n", "hearing as a whole",
                capturing + analysing + beatTracking + melodyTracking);
  }
  pump.stop();
  capture.stop();
  return 0;
}
