/*
 * Turns the environment's seed switches into per-use seeds. launchSeed and seedsFixed each read
 * their setting once into a function-local static, and seedFor passes both, with the launch number
 * and tag, to mixSeed.
 */
#include "os/LaunchSeed.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

#include "os/Tunables.h"

namespace lum {
namespace {

constexpr std::uint32_t kLaunchSpread = 0x85ebca6bu;
constexpr std::uint32_t kGolden = 0x9e3779b1u;
constexpr std::uint64_t kMostSeed = 0xffffffffu;

// The magnitude of a run of decimal digits, held at kMostSeed + 1 once it passes kMostSeed; nothing unless the
// text is all digits and not empty.
std::optional<std::uint64_t> digitsValue(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping each step keeps value * 10 within 64 bits, however long the run of digits is.
    value = std::min(value * 10 + static_cast<std::uint64_t>(c - '0'), kMostSeed + 1);
  }
  return value;
}

std::optional<std::uint32_t> wholeNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::optional<std::uint64_t> magnitude = digitsValue(text.substr(at));
  if (!magnitude) return std::nullopt;
  // Out of range saturates whatever the sign, as the standard conversion does.
  if (*magnitude > kMostSeed) return static_cast<std::uint32_t>(kMostSeed);
  const auto value = static_cast<std::uint32_t>(*magnitude);
  // Unsigned subtraction wraps, so "-1" gives 4294967295 and "-0" gives 0.
  return negative ? 0u - value : value;
}

}  // namespace

bool seedsFixed() {
  static const bool fixed = fixedSeeds();
  return fixed;
}

std::uint32_t mixSeed(std::uint32_t launch, std::uint32_t tag, bool fixed, std::uint32_t runSeed) {
  // Without fixed seeds the launch number is multiplied in, so the same tag differs from launch to
  // launch; every multiplication wraps modulo 2^32.
  const std::uint32_t h = fixed ? tag : tag ^ (launch * kLaunchSpread);
  // Setting the low bit makes every seed odd and never zero. With fixed seeds, tag 0 and run seed
  // 1 give 0 * kGolden = 0, then 0 ^ 1 = 1, then 1 | 1 = 1.
  return ((h * kGolden) ^ runSeed) | 1u;
}

std::uint32_t parseSeed(std::optional<std::string_view> text, bool orOne, std::uint32_t random) {
  if (text && *text == "random") return random;
  if (text) {
    if (const std::optional<std::uint32_t> value = wholeNumber(*text)) return *value;
  }
  return orOne ? 1u : random;
}

std::uint32_t launchSeed() {
  static const std::uint32_t seed = [] {
    std::random_device device;
    // The device is read whether or not the setting asks for "random".
    const std::uint32_t random = device();
    const std::optional<std::string> text = tunableText("LUM_LAUNCH_SEED");
    return parseSeed(text ? std::optional<std::string_view>(*text) : std::nullopt, true, random);
  }();
  return seed;
}

std::uint32_t seedFor(std::uint32_t launch, std::uint32_t tag) {
  return mixSeed(launch, tag, seedsFixed(), launchSeed());
}

}  // namespace lum
