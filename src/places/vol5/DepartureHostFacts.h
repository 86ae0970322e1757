#pragma once
// The facts about this computer that the station hall's board shows (cores, uptime, power, screens, the user's
// disk, the light or dark look, the computer's name), gathered now on the calling thread, and the asker that
// gathers them again on a detached thread of its own so that the board never waits on the system.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace lum {

struct HostFacts {
  std::int32_t cores = 0;  // physical processor cores
  std::uint64_t uptimeSeconds = 0;
  std::int32_t thermalState = 0;  // 0..3 on the board; no thermal state is read here
  bool batterySaver = false;
  std::int32_t powerSource = 0;     // 0 plugged in (or unknown), 1 on battery
  std::int32_t batteryPercent = 0;  // 0..100 while on battery, else 0
  std::int32_t screens = 0;
  std::int32_t diskGigabytes = 0;  // units of 1,000,000,000 bytes, at most 999999
  std::int32_t freeGigabytes = 0;  // same units, never above diskGigabytes
  bool dark = false;
  std::string computerName;  // UTF-8, accents folded away, cut at the first dot
};

// Installed memory in gibibytes, rounded to the nearest; 0 when the system cannot say.
std::int32_t hostMemoryGigabytes(std::uint64_t bytes);
std::int32_t hostMemoryGigabytes();

// Whole units of 1,000,000,000 bytes, at most 999999.
std::int32_t diskGigabytes(std::uint64_t bytes);

// A host name fit for the board: accents folded off their letters (combining marks dropped), cut before its
// first dot.
std::string foldedComputerName(const std::string& name);

HostFacts gatherHostFacts();
// The facts a pinned board shows whatever the computer, so that its pictures compare run to run: 12 cores, 12300
// seconds up, plugged in, one screen, 1000 GB of disk with 500 free, light, named "PINNED".
HostFacts pinnedHostFacts();

class DepartureHostAsker {
 public:
  using Gather = std::function<HostFacts()>;
  // Runs a body on a thread of its own, detached; throws std::system_error when no thread can be started.
  using Start = std::function<void(std::function<void()> body)>;

  explicit DepartureHostAsker(Gather gather = gatherHostFacts, Start start = startDetached);

  // Starts one gathering thread unless one runs. Returns at once.
  void ask();
  // Copies fresh facts into `out` and marks them taken; false, leaving `out` alone, when none are ready.
  bool take(HostFacts& out);

  static void startDetached(std::function<void()> body);

 private:
  struct Shared {
    std::mutex mutex;
    HostFacts facts;
    bool ready = false;
    bool asking = false;
  };

  Gather gather_;
  Start start_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace lum
