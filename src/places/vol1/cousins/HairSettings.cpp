/*
 * Builds the run's hair settings from environment variables laid over either the default or the
 * processor preset. The three counts that size buffers go through the bounded tunable reader; the
 * other values are parsed as plain numbers or tested only for being set. The const methods then
 * derive buffer sizes in 64 bits and per-head segment counts from the result. `read` starts from
 * the preset, so a refused or absent value keeps the preset's value.
 */
#include "places/vol1/cousins/HairSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {

constexpr const char* kTag = "HairEffect 1.0";

// A bounded whole count: the accepted number with any fraction dropped, or the fallback after the refusal line.
std::uint32_t boundedCount(const char* name, std::uint32_t low, std::uint32_t high, std::uint32_t fallback) {
  return static_cast<std::uint32_t>(tunableNumber(kTag, name, low, high, fallback));
}

// A number the variable spells, or nothing when it is unset or spells none.
std::optional<double> numberIn(const char* name) {
  const auto text = tunableText(name);
  if (!text) return std::nullopt;
  const auto value = decimalIn(*text);
  // Infinities and NaN count as unset, so the integer casts below never see them.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<double> positiveSeconds(const char* name) {
  const auto value = numberIn(name);
  // Zero and negatives count as unset.
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

void readSizes(HairSettings& s) {
  // The fallback is the current value, so a refused value keeps the processor's preset rather than
  // the plain default.
  s.heads = boundedCount("LUM_HAIR_HEADS", 1, HairSettings::kMostHeads, s.heads);
  // With more than 12 heads, selfShadowed() returns false from then on.
  if (s.heads > HairSettings::kShadowedHeads) {
    logErr("LUM_HAIR_HEADS=%zu: the hair's shadow atlas holds %u heads, so self-shadowing is off.\n",
           static_cast<std::size_t>(s.heads), HairSettings::kShadowedHeads);
  }
  // The lower bound of 1 means only the default can leave 0, which follows the tier.
  s.perGuide = boundedCount("LUM_HAIR_PERGUIDE", 1, HairSettings::kMostPerGuide, s.perGuide);
  // Any value given fixes the factor, a refused one at the default.
  s.supersample = boundedCount("LUM_HAIR_SS", 1, HairSettings::kMostSupersample, s.supersample);
  // Once fixed, here or by the processor preset, it stays fixed.
  s.supersampleFixed = s.supersampleFixed || tunableSet("LUM_HAIR_SS");
}

}  // namespace

HairSettings HairSettings::read(bool processor) {
  HairSettings s = processor ? forProcessor() : HairSettings{};
  readSizes(s);
  if (const auto samples = numberIn("LUM_HAIR_MSAA")) {
    // Clamped to 0 to 64, then truncated: "2.7" gives 2 and "-3" gives 0, which pipelineSamples()
    // raises to 1.
    s.samples = static_cast<std::uint32_t>(std::clamp(*samples, 0.0, 64.0));
  }
  if (const auto distance = numberIn("LUM_HAIR_DISTANCE"); distance && *distance > 0) s.distance = *distance;
  // Truncated toward zero, so "-2.9" gives -2.
  if (const auto probe = numberIn("LUM_HAIR_PROBE")) s.probe = static_cast<float>(std::trunc(*probe));
  s.outingWait = positiveSeconds("LUM_HAIR_OUTING");
  s.phonesWait = positiveSeconds("LUM_HAIR_PHONES");
  const auto signless = tunableText("LUM_HAIR_SIGNLESS");
  // Unset or exactly "0" keeps the sign; any other text leaves it out.
  s.sign = !signless || *signless == "0";
  s.past = std::getenv("LUM_HAIR_PAST") != nullptr;
  // Or'ed, so the processor preset's true survives.
  s.noBlur = s.noBlur || std::getenv("LUM_HAIR_NOBLUR") != nullptr;
  return s;
}

HairSettings HairSettings::forProcessor() {
  HairSettings s;
  s.perGuide = kProcessorPerGuide;
  s.supersample = 1;
  s.supersampleFixed = true;
  s.samples = 1;
  s.lampHairs = 1;
  // 12 / 3 = 4 pieces a hair, and 12 / 4 = 3 for the lamp.
  s.piecesAHair = kPiecesAHair / 3;
  s.lampDivisor = 2;
  s.lampPieces = kPiecesAHair / 4;
  s.lampEvery = 3;
  s.hairStride = 3;
  s.bodyStride = 10;
  s.bodyThickness = 10;
  s.lampStride = 3;
  s.noBlur = true;
  return s;
}

// Six heads: 216,000 points, or 3,456,000 bytes at 16 a point.
std::uint64_t HairSettings::guidePoints() const { return std::uint64_t{heads} * kGuidePointsPerHead; }

std::uint64_t HairSettings::guideBytes() const { return std::uint64_t{heads} * kGuideBytesPerHead; }

std::uint64_t HairSettings::indexedSegments() const {
  // A tier-following 0 still sizes for 10: 172,800 segments, or 1,036,800 indices; the most, 64,
  // gives 1,105,920 segments.
  return std::uint64_t{std::max(kLeastIndexedPerGuide, perGuide)} * kSegmentsPerHair;
}

std::uint64_t HairSettings::segmentIndexCount() const { return indexedSegments() * 6; }

std::uint32_t HairSettings::pipelineSamples() const { return std::max(1u, samples); }

// The default of 4 samples therefore draws without supersampling, even at supersample 2.
std::uint32_t HairSettings::supersampleFactor() const { return samples >= 2 ? 1 : supersample; }

bool HairSettings::selfShadowed() const { return heads <= kShadowedHeads; }

std::uint32_t HairSettings::segmentsFor(double hairsAGuide) const {
  // The guides are divided by the stride before multiplying: 1 hair at stride 1 is 1440 x 12 =
  // 17,280, and on a processor 480 x 4 = 1,920.
  return static_cast<std::uint32_t>(std::lround(hairsAGuide * (kGuidesPerHead / hairStride) * piecesAHair));
}

// 720 x 12 = 8,640 by default, and 144 x 4 = 576 on a processor.
std::uint32_t HairSettings::bodySegments() const { return kGuidesPerHead / bodyStride * piecesAHair; }

// 2 x 1440 x 12 = 34,560 by default, and 1 x 480 x 3 = 1,440 on a processor.
std::uint32_t HairSettings::lampSegments() const { return lampHairs * (kGuidesPerHead / lampStride) * lampPieces; }

}  // namespace lum
