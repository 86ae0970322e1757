/*
 * Builds the asks that effects hand to the rightsizer, caps a ladder at a picture size, and turns
 * the machine's facts into the text by which the store tells machines apart.
 */
#include "render/RightsizerAsk.h"

#include <cmath>
#include <limits>
#include <utility>

namespace lum {
namespace {
constexpr double sixtiethMs = 16.666666666666668;
constexpr double usableShare = 0.45;
constexpr double bytesInGigabyte = 1073741824.0;
}  // namespace

RightsizeAsk makeRightsizeAsk(const char* name, std::string machine, std::span<const std::uint32_t> ladder,
                              double share) {
  RightsizeAsk ask;
  ask.name = name != nullptr ? name : "";
  ask.machine = std::move(machine);
  ask.ladder.assign(ladder.begin(), ladder.end());
  ask.pixels = 0;
  ask.refreshHz = 0;
  // Dividing by the 45% the rightsizer uses makes the usable part of the budget exactly `share` of
  // a 60 Hz frame; a share of 0.45 gives a budget of 16.67 ms.
  ask.budgetMs = share / usableShare * sixtiethMs;
  ask.divisors = {2};
  return ask;
}

std::vector<std::uint32_t> filterLadder(std::span<const std::uint32_t> ladder, std::uint64_t cap) {
  if (cap == 0 || cap > std::numeric_limits<std::uint32_t>::max()) return {ladder.begin(), ladder.end()};
  std::vector<std::uint32_t> filtered;
  // Rungs at or above the cap are dropped and the cap is added once as the top rung, so a ladder
  // sorted lowest first stays sorted.
  for (const std::uint32_t rung : ladder) {
    if (rung < cap) filtered.push_back(rung);
  }
  filtered.push_back(static_cast<std::uint32_t>(cap));
  return filtered;
}

std::string describeMachine(const os::MachineFacts& facts, std::string_view graphics) {
  // Memory is rounded to whole gibibytes, so 17179869184 bytes gives 16.
  const auto gigabytes = static_cast<unsigned long long>(std::llround(double(facts.memoryBytes) / bytesInGigabyte));
  std::string text = facts.processor.empty() ? std::string("unknown processor") : facts.processor;
  text += ", " + std::to_string(facts.processors) + " processors, " + std::to_string(gigabytes) + " GB, ";
  text += graphics.empty() ? std::string_view("unknown graphics") : graphics;
  return text;
}

std::string describeMachine(std::string_view graphics) { return describeMachine(os::machineFacts(), graphics); }

}  // namespace lum
