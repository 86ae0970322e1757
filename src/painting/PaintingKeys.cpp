/*
 * Computes the values a painting's kept pictures are keyed by and the sizes it traces at. Each
 * lamp group's seed is folded into the seeds hash byte by byte. The shader key comes from the
 * painting's line in the key file, or else from a hash of the whole shader library. The
 * traced-width text is parsed strictly and becomes a 16:10 size, fitted to the window when nothing
 * else fixes it. The wide-picture helpers pick a lookup and judge the window's shape, and the
 * first-sweep divisor shrinks the film until it fits a multiple of the path budget.
 */
#include "painting/PaintingKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "effect/MachineTier.h"
#include "os/Files.h"
#include "rays/FilmSize.h"
#include "rays/KeptKey.h"

namespace lum {
namespace {

constexpr std::uint64_t kEmptyHash = 0xCBF29CE44FD0BFC1ull;
constexpr std::uint64_t kPrime = 0x100000001B3ull;
constexpr std::uint32_t kMostWidth = 7680;
constexpr std::size_t kMostKeyText = 1 << 20;
constexpr std::size_t kMostLibrary = std::size_t{1} << 30;

// The text with a carriage return dropped before each line feed.
std::string withoutReturns(const std::string& text) {
  // Only a '\r' directly before '\n' is dropped; a lone '\r' stays, so "a\r\nb" becomes "a\nb".
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

// Group 0 gets 8199 and group 1 gets 12298, the same offsets plateAsks gives its seeds.
std::uint32_t lampGroupSeed(std::int32_t group) { return 8199u + 4099u * static_cast<std::uint32_t>(group); }

std::uint64_t framingHashWithModels(std::uint64_t framingHash, std::uint64_t modelsHash) {
  std::array<char, 8> bytes{};
  // The bytes go lowest first, so the result does not depend on the host's byte order.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((framingHash >> (8 * i)) & 0xFF);
  return byteHash(std::string_view(bytes.data(), bytes.size())) ^ modelsHash;
}

std::uint64_t seedsHash(std::int32_t count) {
  std::uint64_t h = kEmptyHash;
  for (std::int32_t g = 0; g < count; ++g) {
    const std::uint32_t seed = lampGroupSeed(g);
    // Each seed's four bytes are mixed in lowest first, and the high half is then folded into the
    // low half; a count of 0 returns the starting value unchanged.
    for (int b = 0; b < 4; ++b) h = (h ^ ((seed >> (8 * b)) & 0xFFu)) * kPrime;
    h ^= h >> 32;
  }
  return h;
}

std::uint64_t paintingShaderKey(const std::string& resourcesFolder, const std::string& name) {
  if (const auto text = os::readUpTo(resourcesFolder + "/painting_shaders.txt", kMostKeyText)) {
    // A key of 0 from the file falls through to the library hash.
    if (const std::uint64_t key = shaderKeyOf(withoutReturns(*text), name)) return key;
  }
  // Read to the library's own size: a buffer of the largest size allowed would be a gigabyte of zeros.
  const std::string path = resourcesFolder + "/" + kShaderLibraryFile;
  const std::optional<std::uint64_t> size = os::regularFileSize(path);
  // A missing, empty or over-large library gives 0, which openKeepers takes to mean no kept
  // folder.
  if (!size || *size == 0 || *size > kMostLibrary) return 0;
  const auto library = os::readUpTo(path, static_cast<std::size_t>(*size));
  return library && !library->empty() ? byteHash(*library) : 0;
}

std::uint32_t tracedWidthOf(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  std::uint32_t width = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    // The limit is checked before the next digit is added, so width never overflows: "76810" stops
    // at its fifth digit, and "7681" alone fails the final check.
    if (*at < '0' || *at > '9' || width > kMostWidth) return 0;
    width = width * 10 + static_cast<std::uint32_t>(*at - '0');
  }
  return width >= 16 && width <= kMostWidth ? width : 0;
}

bool tracedWidthAllowsKeeping(const char* tracedWidth, const char* keptFolder) {
  const std::uint32_t width = tracedWidthOf(tracedWidth);
  // 1920 is the default width, so it keeps without a kept folder.
  if (width == 0 || width == 1920) return true;
  return keptFolder != nullptr && *keptFolder != '\0';
}

TracedSize tracedSize(const char* tracedWidth) {
  const std::uint32_t width = tracedWidthOf(tracedWidth);
  if (width == 0) return {1920, 1200, 1};
  // 1280 gives floor(800.5) = 800, and 1366 gives floor(854.25) = 854.
  return {width, static_cast<std::uint32_t>(std::floor(width * 0.625 + 0.5)), 1};
}

TracedSize tracedSizeFor(const char* tracedWidth, bool picturesBeside, std::uint32_t shownWidth,
                         std::uint32_t shownHeight, bool processor) {
  const TracedSize shared = tracedSize(tracedWidth);
  // A named width, pictures beside the program, or an unknown window all keep the shared size.
  if (tracedWidthOf(tracedWidth) != 0 || picturesBeside || shownWidth == 0 || shownHeight == 0) return shared;
  // The 16 by 10 picture as large as fits the window, never more pixels than the shared size.
  double fitted = std::min({static_cast<double>(shownWidth), shownHeight * 1.6, static_cast<double>(shared.width)});
  // A width w whose 16:10 picture, w times 0.625w, holds about processorPixels.
  if (processor) fitted = std::min(fitted, std::floor(std::sqrt(DeviceTier::processorPixels * 1.6)));
  const auto width = static_cast<std::uint32_t>(std::floor(fitted + 0.5));
  if (width < 16) return shared;
  return {width, static_cast<std::uint32_t>(std::floor(width * 0.625 + 0.5)), 1};
}

TracedSize widePictureSize() {
  // 1200 × 32 / 9 = 4266.67 rounds to 4267, and clearing the low bit makes it the even 4266.
  const auto width = static_cast<std::uint32_t>(std::lround(1200.0 * 32.0 / 9.0)) & ~1u;
  return {width, 1200, 1};
}

BakesLookup paintingPictures(std::string_view name, bool shipped, bool wide) {
  const PaintingBakesHook lookup =
      shipped || !wide || widePictureBakesHook == nullptr ? paintingBakesHook : widePictureBakesHook;
  if (lookup == nullptr) return {"", true, "the program does not say where its pictures are", -1, -1};
  return lookup(name);
}

std::int32_t wideMode(const char* setting) {
  if (setting == nullptr) return 0;
  const std::string_view value(setting);
  // Any other text, such as "yes" or "01", falls back to 0.
  return value == "1" ? 1 : value == "0" ? 2 : 0;
}

bool wideChosen(const WideState& state, std::uint32_t width, std::uint32_t height) {
  if (state.mode == 1) return state.offered;
  if (state.mode != 0) return false;
  // The window must be at least 2.5 times as wide as it is tall: 3840 by 1080 passes, while 2560
  // by 1080 (about 2.37) does not.
  return state.canLook && state.offered && !state.keepingSettings && (state.fitted || state.downloaded) &&
         width > 0 && height > 0 && static_cast<double>(width) >= 2.5 * static_cast<double>(height);
}

std::int32_t firstSweepDivisor(std::uint32_t width, std::uint32_t height, std::uint32_t pixelBudget) {
  const double most = static_cast<double>(kFirstSweepBudgets) * static_cast<double>(pixelBudget);
  for (std::int32_t d = 1; d < 4; ++d) {
    const RaysSize film = filmSizeFor(width, height, d);
    if (static_cast<double>(film.width) * static_cast<double>(film.height) <= most) return d;
  }
  // A divisor of 4 is returned even when its film still exceeds the budget.
  return 4;
}

}  // namespace lum
