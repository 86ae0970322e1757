#include "places/common/ChangePacer.h"

namespace lum {
namespace {

constexpr float kSoundAbove = 0.004f;
constexpr double kGoneAfterSeconds = 1.0;
constexpr double kEventsApartSeconds = 4.0;
constexpr double kNeverHeard = 1e9;

}  // namespace

bool ChangePacer::update(double now, float level, std::uint64_t section) {
  const std::uint64_t previous = section_;
  section_ = section;
  const bool sectionChanged = section != previous;
  // A level that is not a number fails the comparison and counts as quiet.
  if (level > kSoundAbove) {
    const bool started = heardNow(now);
    if (!started && !sectionChanged) return false;
    return spacedEvent(now);
  }
  if (hearing_ && now - lastHeard_ >= kGoneAfterSeconds) hearing_ = false;
  quietFor_ = lastHeard_ < 0 ? kNeverHeard : now - lastHeard_;
  return sectionChanged && spacedEvent(now);
}

// Notes a loud call; true when it starts the sound after it had gone.
bool ChangePacer::heardNow(double now) {
  const bool started = !hearing_;
  hearing_ = true;
  lastHeard_ = now;
  quietFor_ = now < 0 ? kNeverHeard : 0.0;
  return started;
}

bool ChangePacer::spacedEvent(double now) {
  if (now - lastChange_ < kEventsApartSeconds) return false;
  lastChange_ = now;
  ++changes_;
  return true;
}

}  // namespace lum
