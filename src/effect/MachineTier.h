#pragma once
// A shared vocabulary of four machine tiers for places that scale their work to the computer: a first guess from
// the graphics device's name, a controller that watches each frame's time against its budget and steps the tier
// down or up with hysteresis, a continuous drawing scale, and "machine-tier.txt", one word that remembers the
// tier between runs. Each place keeps its own controller; the file is shared, the last writer winning.
#include <cstdint>
#include <string>
#include <string_view>

namespace lum {

struct DeviceTier;

class MachineTier {
 public:
  static constexpr std::uint32_t modest = 0;
  static constexpr std::uint32_t standard = 1;
  static constexpr std::uint32_t high = 2;
  static constexpr std::uint32_t gonzo = 3;

  static const char* name(std::uint32_t tier);  // "unknown" outside the four
  static std::uint32_t guess(std::string_view deviceName);
  // The device's own answer first: "modest" and the processor rung for a device that draws with the processor,
  // otherwise the guess from its name.
  static DeviceTier forDevice(std::string_view deviceName, bool drawsOnProcessor);

  // The stored tier, when the file holds exactly one of the four names; every failure reads as nothing stored.
  static bool readStored(std::uint32_t& tier);
  // Keeps the tier in the file, replaced whole; a failure leaves the file as it was, silently.
  static void store(std::uint32_t tier);
  static std::string storePath();  // empty when there is no local data folder

  explicit MachineTier(std::uint32_t tier) : tier_(tier) {}

  // Once a frame, with the frame's time and budget in one unit: true when the tier changed.
  bool step(double frameTime, double budget);

  std::uint32_t tier() const { return tier_; }
  double ratio() const { return ratio_; }      // the smoothed frame time over the budget
  double scale() const { return scale_; }      // 0.18 to 1: creeps down above 75% of the budget, up below
  std::int32_t hold() const { return hold_; }  // frames still to wait before the next step

 private:
  bool stepTo(std::uint32_t next, const char* direction);

  std::uint32_t tier_;
  double ratio_ = 0;
  std::int32_t hold_ = 90;
  bool smoothing_ = false;
  double scale_ = 1.0;
};

// Where a place starts on its ladders, from what the graphics device says of itself. A device that draws with
// the processor (its type is "CPU") takes the lowest rung of every ladder and, where even that costs seconds a
// frame, the place's own sizes made for the processor below it. Only the device's type gives that rung: its
// name never does, so a graphics card is sized exactly as before.
struct DeviceTier {
  // The pixels a place or a painting draws into on the processor, whatever the window's size.
  static constexpr double processorPixels = 640.0 * 360.0;

  std::uint32_t tier = MachineTier::standard;  // the machine tier to start from
  bool processor = false;  // the processor draws: lowest rungs, and the places' processor sizes
};

}  // namespace lum
