/*
 * Implements the tier ladder. Static helpers name a tier, guess one from the device's name, and
 * read or write the one-word file. A constructed controller's step, called once a frame, keeps a
 * smoothed frame-time ratio and the drawing scale, and moves the tier one rung at a time. After
 * each move it waits out a hold of framesBetweenSteps calls, and it also holds that long after
 * construction.
 */
#include "effect/MachineTier.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "os/Files.h"
#include "os/Log.h"
#include "os/Places.h"

namespace lum {
namespace {
constexpr std::int32_t framesBetweenSteps = 90;
// Each new ratio moves the smoothed one a fifth of the way: from 0.5, a frame at 1.0 gives 0.6.
constexpr double smoothingFactor = 0.2;
constexpr double scaleRate = 0.012;
constexpr double scaleTarget = 0.75;
constexpr double smallestScale = 0.18;
// The gap between this and stepUpBelow keeps a tier from flipping back and forth.
constexpr double stepDownAbove = 0.92;
constexpr double stepUpBelow = 0.62;
constexpr std::size_t longestWord = 31;
constexpr std::size_t largestFile = 4096;

constexpr const char* names[] = {"modest", "standard", "high", "gonzo"};
// Indexed by tier; a rung that maps to itself cannot be left that way, as step checks.
constexpr std::uint32_t downFrom[] = {MachineTier::modest, MachineTier::modest, MachineTier::standard,
                                      MachineTier::high};
// Stepping up never reaches "gonzo": only the guess or the stored file gives it.
constexpr std::uint32_t upFrom[] = {MachineTier::standard, MachineTier::high, MachineTier::high, MachineTier::gonzo};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// True when the first occurrence of the word stands alone: at the start or after a blank, and at the end or
// before a blank.
bool firstIsWord(std::string_view text, std::string_view word) {
  // Only the first occurrence is tested, and only a space counts as a separator: "xM5 M5" is
  // false, "Apple M5 Pro" is true.
  const auto at = text.find(word);
  if (at == std::string_view::npos) return false;
  const auto after = at + word.size();
  return (at == 0 || text[at - 1] == ' ') && (after == text.size() || text[after] == ' ');
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The first whitespace-separated word of the text, at most longestWord characters of it.
std::string_view firstWord(std::string_view text) {
  const auto start = std::find_if_not(text.begin(), text.end(), isBlank);
  const auto end = std::find_if(start, text.end(), isBlank);
  const auto length = std::min<std::size_t>(static_cast<std::size_t>(end - start), longestWord);
  return text.substr(static_cast<std::size_t>(start - text.begin()), length);
}

}  // namespace

// Bounds are checked before indexing `names`.
const char* MachineTier::name(std::uint32_t tier) { return tier <= gonzo ? names[tier] : "unknown"; }

std::uint32_t MachineTier::guess(std::string_view deviceName) {
  // Tested before "Pro", so "Apple M5 Pro" is gonzo; the matches are case-sensitive.
  if (firstIsWord(deviceName, "M5") || firstIsWord(deviceName, "M6") || firstIsWord(deviceName, "M7")) return gonzo;
  if (deviceName.size() <= 2) return standard;
  if (contains(deviceName, "Max") || (deviceName.size() > 4 && contains(deviceName, "Ultra")) ||
      contains(deviceName, "Pro"))
    return high;
  return standard;
}

DeviceTier MachineTier::forDevice(std::string_view deviceName, bool drawsOnProcessor) {
  // Drawing on the processor overrides whatever the name suggests.
  if (drawsOnProcessor) return {modest, true};
  return {guess(deviceName), false};
}

std::string MachineTier::storePath() {
  const std::string local = os::localDataFolder();
  return local.empty() ? std::string() : local + "/Sonorelume/machine-tier.txt";
}

bool MachineTier::readStored(std::uint32_t& tier) {
  // At most largestFile bytes are read; leading blanks are skipped and only the first word
  // decides, so anything after it is ignored.
  const auto text = os::readUpTo(storePath(), largestFile);
  if (!text) return false;
  const std::string_view word = firstWord(*text);
  for (std::uint32_t known = modest; known <= gonzo; ++known) {
    if (word != names[known]) continue;
    tier = known;
    return true;
  }
  return false;
}

void MachineTier::store(std::uint32_t tier) {
  const std::string path = storePath();
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // The trailing newline is dropped again on reading, because firstWord stops at blanks.
  os::replaceWhole(path, std::string(name(tier)) + "\n");
}

bool MachineTier::step(double frameTime, double budget) {
  // The negated tests also reject NaN; a rejected frame changes no state.
  if (!(frameTime > 0) || !(budget > 0)) return false;
  const double r = frameTime / budget;
  // The first valid frame is taken as is, and later ones are blended.
  ratio_ = smoothing_ ? ratio_ + smoothingFactor * (r - ratio_) : r;
  smoothing_ = true;
  // The scale moves on every frame, hold or not.
  scale_ = std::clamp(scale_ + scaleRate * (scaleTarget - ratio_), smallestScale, 1.0);
  if (hold_ > 0) {
    --hold_;
    return false;
  }
  // Stepping down is tried first. A tier outside the four, given to the constructor, never steps.
  if (ratio_ > stepDownAbove && tier_ <= gonzo && downFrom[tier_] != tier_) return stepTo(downFrom[tier_], "down");
  if (ratio_ < stepUpBelow && tier_ <= gonzo && upFrom[tier_] != tier_) return stepTo(upFrom[tier_], "up");
  return false;
}

bool MachineTier::stepTo(std::uint32_t next, const char* direction) {
  tier_ = next;
  hold_ = framesBetweenSteps;
  if (verbose()) logOut("MachineTier: %.0f%% of budget, stepping %s to %s\n", ratio_ * 100.0, direction, name(tier_));
  return true;
}

}  // namespace lum
