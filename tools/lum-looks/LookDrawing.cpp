/*
 * Runs lum-place once a place in child processes, at most jobs_ at a time, and gathers each
 * result. prepare must come before draw: it makes the scratch folder and writes the tune every
 * child plays. draw starts each child through start, in a folder of its own under the scratch
 * folder, and waits for whichever ends. It hands that child to finish, which moves its picture
 * into the output folder and removes the child's folder. report prints each place's line as soon
 * as its result is settled, and the destructor removes the scratch folder.
 */
#include "LookDrawing.h"

#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "LookPicture.h"
#include "PlaceChild.h"
#include "TestSounds.h"
#include "hearing/WavFile.h"
#include "os/Files.h"
#include "os/Places.h"

namespace lum::looks {
namespace {

using Clock = std::chrono::steady_clock;

// A child drawing a place: which place, and since when.
struct Running {
  std::size_t index = 0;
  Clock::time_point started;
};

constexpr int kTuneRate = 48000;
constexpr double kTuneBpm = 120;
constexpr double kFramesASecond = 60;
// Noon on Wednesday the 17th of June 2026, UTC: a fixed daytime hour and date for every place that shows them.
constexpr const char* kFixedClock = "1781697600";
constexpr std::size_t kLinesShown = 12;

}  // namespace

// A jobs of 0 is raised to 1, so that draw can always start a child.
LookDrawing::LookDrawing(unsigned jobs) : jobs_(std::max(jobs, 1u)), program_(os::executableFolder() + "lum-place") {}

LookDrawing::~LookDrawing() {
  if (scratch_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

bool LookDrawing::prepare(std::string& why) {
  // mkdtemp replaces the six X's in place, so pattern holds the made folder's name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "lum-looks-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    why = "no temporary folder could be made: " + os::errorText(os::lastError());
    return false;
  }
  scratch_ = pattern;
  tune_ = scratch_ + "/tune.wav";
  // The tune lasts as long as the longest drawing, so that every place hears music to its last frame.
  const double seconds = double(mostFrames()) / kFramesASecond + 1;
  // A longest drawing of 600 frames, for example, gives 600/60 + 1 = 11 seconds of tune.
  const sounds::Song song = sounds::song(kTuneRate, seconds, kTuneBpm);
  if (os::replaceWhole(tune_, encodeWav(song.samples, kTuneRate, 1)).failed != os::ReplaceResult::Step::done) {
    why = "the tune could not be written into " + scratch_;
    return false;
  }
  return true;
}

std::string LookDrawing::placeFolder(const std::string& slug) const { return scratch_ + "/" + slug; }

pid_t LookDrawing::start(const PlaceLook& place, std::string& why) const {
  const std::string folder = placeFolder(place.slug);
  std::error_code ignored;
  // A folder left from an earlier drawing of the same place is removed first, so that the child
  // starts from an empty data folder and an empty kept folder.
  std::filesystem::remove_all(folder, ignored);
  if (os::makeFolders(folder + "/data") != 0 || os::makeFolders(folder + "/kept") != 0) {
    why = "its folders could not be made under " + folder;
    return -1;
  }
  const std::vector<std::string> arguments = {program_,   place.slug,
                                              "--size",   kLookSize,
                                              "--frames", std::to_string(place.frames),
                                              "--sound",  tune_,
                                              "--png",    lookPath(folder, place.slug)};
  const std::vector<std::string> environment = childEnvironment({
      "LUM_FIXED_SEEDS=1",
      std::string("LUM_FIXED_CLOCK=") + kFixedClock,
      "LUM_DEPARTURE_PINNED=1",
      "LP_NUM_THREADS=1",
      "XDG_DATA_HOME=" + folder + "/data",
      "LUM_PAINTING_KEPT_FOLDER=" + folder + "/kept",
      "TZ=UTC",
      "LC_ALL=C.UTF-8",
  });
  // The child's output goes into lum-place.log in its own folder; finish reads that log's last
  // lines when the child fails.
  return startChild(program_, arguments, environment, folder + "/lum-place.log", why);
}

void LookDrawing::finish(const PlaceLook& place, const std::string& folder, const ChildEnd& end, DrawnLook& out) const {
  const std::string own = placeFolder(place.slug);
  if (end.signal != 0) {
    out.failure = "lum-place was ended by signal " + std::to_string(end.signal);
  } else if (end.exitCode != 0) {
    out.failure = "lum-place exited with " + std::to_string(end.exitCode);
  } else {
    // The picture is read from the child's own folder, at most 1 << 30 bytes, and written into
    // folder under the same name; an empty read counts as no picture.
    const std::vector<std::byte> bytes = os::readAll(lookPath(own, place.slug), std::size_t{1} << 30);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (bytes.empty()) {
      out.failure = "lum-place wrote no picture";
    } else if (os::replaceWhole(lookPath(folder, place.slug), text).failed != os::ReplaceResult::Step::done) {
      out.failure = "its picture could not be written into " + folder;
    } else {
      out.drawn = true;
    }
  }
  // The log's last lines are read before the child's folder, log included, is removed below.
  if (!out.drawn) out.lines = lastLines(own + "/lum-place.log", kLinesShown);
  std::error_code ignored;
  std::filesystem::remove_all(own, ignored);
}

std::vector<DrawnLook> LookDrawing::draw(const std::vector<PlaceLook>& places, const std::string& folder) {
  std::vector<DrawnLook> drawn(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) drawn[i].slug = places[i].slug;
  if (os::makeFolders(std::filesystem::absolute(folder).string()) != 0) {
    for (DrawnLook& look : drawn) look.failure = "the folder " + folder + " could not be made";
    return drawn;
  }
  // The places that trace start first, so that the cores finish together rather than waiting on one late start.
  std::vector<std::size_t> order(places.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // stable_partition keeps the given order within the tracing places and within the rest. Results
  // still go into drawn by each place's own index, so draw answers in the order of places.
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return places[i].traces; });
  std::map<pid_t, Running> running;
  std::size_t next = 0;
  while (next < order.size() || !running.empty()) {
    // Free slots are filled up to jobs_. A place whose child cannot be started is reported at once
    // with 0 seconds, and the next place is tried.
    while (next < order.size() && running.size() < jobs_) {
      const std::size_t index = order[next++];
      std::string why;
      const pid_t pid = start(places[index], why);
      if (pid < 0) {
        drawn[index].failure = why;
        report(drawn[index]);
        continue;
      }
      running[pid] = Running{index, Clock::now()};
    }
    if (running.empty()) continue;
    const ChildEnd end = waitForAChild();
    const auto found = running.find(end.pid);
    // An ended child that is not in running was not started by this drawing, and it is passed
    // over.
    if (found == running.end()) {
      if (end.pid < 0) break;  // no child is left to wait for: none of ours can end any more
      continue;
    }
    const std::size_t index = found->second.index;
    // The time runs from the child's start until this loop learned of its end.
    const double seconds = std::chrono::duration<double>(Clock::now() - found->second.started).count();
    running.erase(found);
    finish(places[index], folder, end, drawn[index]);
    drawn[index].seconds = seconds;
    drawn[index].processorSeconds = end.processorSeconds;
    report(drawn[index]);
  }
  return drawn;
}

void LookDrawing::report(const DrawnLook& look) {
  if (look.drawn) {
    std::printf("lum-looks: %-16s %6.1f s (processor %.1f s)\n", look.slug.c_str(), look.seconds,
                look.processorSeconds);
  } else {
    std::printf("lum-looks: %-16s %6.1f s  FAILED: %s\n", look.slug.c_str(), look.seconds, look.failure.c_str());
    for (const std::string& line : look.lines) std::printf("    | %s", line.c_str());
  }
  std::fflush(stdout);
}

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only the cores this process may run on. When it cannot be read,
  // hardware_concurrency is used, which may answer 0, and either count is raised to at least 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace lum::looks
