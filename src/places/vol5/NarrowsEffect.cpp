/*
 * Drives the Narrows from the hearing. Each unpaused frame, hear folds the bands into 64 cable
 * levels, then into a low and a high mean, and counts silent time. drawToScreen packs all of it
 * into one block with fillBlock and draws a single full-screen triangle. The beat count gives the
 * journey's metres and the bridge number through position. The bridge number chooses the next
 * three bridges' measures, and the silence clock chooses the shooting streak. Most steps are
 * static and take their state as arguments.
 */
#include "places/vol5/NarrowsEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/JourneyHash.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr double kMetresABeat = 8;
constexpr double kBridgeEvery = 1024;
constexpr std::uint64_t kBridgeWrap = 3000000;
constexpr double kStreakWindow = 7;

// NaN, infinite, zero and negative band values all count as 0.
double counted(float value) { return std::isfinite(value) && value > 0 ? double(value) : 0.0; }

// For v in 0..1 this rises from 0 to 1 and is flat at both ends.
float smoothStep(float v) { return v * v * (3 - 2 * v); }

// The `LUM_NARROWS_BEATS` text, read once per run the first time the place is heard unpaused; nothing when
// unset.
const std::optional<double>& beatsFromEnvironment() {
  // The function-local static runs the lambda only on the first call, so a later change to the
  // tunable is not seen.
  static const std::optional<double> beats = []() -> std::optional<double> {
    const std::optional<std::string> text = tunableText("LUM_NARROWS_BEATS");
    if (!text) return std::nullopt;
    return NarrowsEffect::beatsFromText(text->c_str());
  }();
  return beats;
}

// Rows 19 to 21 hold the measures and rows 22 to 24 the kind, width and a variant 0..2 for bridges
// first, first+1 and first+2. Every value comes from journeyUnit with arguments built only from
// the bridge number q. Style q%4 of 1 gives kind 1 at width 14, 3 gives kind 2, and any other
// gives kind 0 at width 6.
void fillBridges(NarrowsBlock& block, std::uint64_t first) {
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t q = std::uint32_t(first) + std::uint32_t(i);
    const std::uint32_t style = q % 4;
    const float kind = style == 1 ? 1.0f : style == 3 ? 2.0f : 0.0f;
    const float width = style == 1 ? 14.0f : 6.0f;
    const float a = 380 + 140 * journeyUnit(3 * q + 1);
    const float b = 58 + 12 * journeyUnit(3 * q + 2);
    // For style 3 the third measure is tied to the second: with b at 60 it is 92.6.
    const float c = style == 3 ? b + 1.6f + 15 + 16 : 172 + 44 * journeyUnit(3 * q + 3);
    const float d = b + width + 24 + 16 * journeyUnit(7 * q + 5);
    block.rows[19 + i][0] = a;
    block.rows[19 + i][1] = b;
    block.rows[19 + i][2] = c;
    block.rows[19 + i][3] = d;
    block.rows[22 + i][0] = kind;
    block.rows[22 + i][1] = width;
    block.rows[22 + i][2] = float(q % 3);
    block.rows[22 + i][3] = 0;
  }
}

}  // namespace

bool NarrowsEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", "narrowsFragment", PixelFormat::RGBA16Float, false, false,
                                     false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  return true;
}

void NarrowsEffect::hear(const Hearing& hearing) {
  // The aspect is taken even while paused, so the picture keeps its shape when the window changes.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  if (hearing.paused) return;
  if (std::isfinite(hearing.beats)) beats_ = hearing.beats;
  // When set, the environment's count replaces the hearing's beats on every unpaused frame.
  if (const std::optional<double>& fixed = beatsFromEnvironment()) beats_ = *fixed;
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  const std::span<const float> bands(hearing.bands, hearing.bands ? hearing.bandCount : 0);
  stepCables(cableLevels_, cablePeaks_, bands, dt);
  stepMeans(lowLevel_, highLevel_, cableLevels_, dt);
  // A zero dt has already left the cables and means alone; it must not advance the silence clock
  // or the quiet weight either.
  if (dt == 0) return;
  const double h = std::min(dt, 0.1);
  const float highest = *std::max_element(std::begin(cableLevels_), std::end(cableLevels_));
  // Silence means every cable is at 0. Quiet climbs to 1 over two seconds and falls back over 0.4
  // seconds.
  if (highest <= 0) {
    silentSeconds_ += h;
    quiet_ = std::min(1.0f, quiet_ + 0.5f * float(h));
  } else {
    quiet_ = std::max(0.0f, quiet_ - 2.5f * float(h));
  }
}

void NarrowsEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !pipeline_) return;
  screen.scope->setDepthState(screen.depthOff);
  screen.scope->setCullMode(EncodeScope::CullMode::None);
  NarrowsBlock block;
  // The block is built anew at each draw from the member state, so nothing has to be kept between
  // hear and draw.
  fillBlock(block, aspect_, beats_, cableLevels_, lowLevel_, highLevel_, silentSeconds_, quiet_);
  screen.scope->setPipeline(pipeline_);
  screen.scope->setUniforms(&block, sizeof block);
  screen.scope->drawFullscreenTriangle();
}

void NarrowsEffect::statistics(std::vector<StatLine>& table) {
  const NarrowsPosition at = position(beats_);
  addCountStat(table, "bridges passed", at.bridge);
  addRealStat(table, "metres come", at.metres);
  addRealStat(table, "highest cable", *std::max_element(std::begin(cableLevels_), std::end(cableLevels_)));
}

// The bands are split into 64 consecutive ranges. With 128 bands, cable 0 averages bands 0 and 1.
// With 32 bands, each range is widened to one band, so cables 0 and 1 both read band 0. With no
// bands, every target is 0.
void NarrowsEffect::stepCables(std::span<float, kCables> levels, std::span<double, kCables> peaks,
                               std::span<const float> bands, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double h = std::min(dt, 0.1);
  // The peak each cable is measured against fades with a six-second time constant.
  const double keep = std::exp(-h / 6);
  const std::size_t n = bands.size();
  for (std::size_t j = 0; j < kCables; ++j) {
    const std::size_t a = j * n / kCables;
    const std::size_t e = std::min(std::max((j + 1) * n / kCables, a + 1), n);
    const std::size_t first = e == 0 ? 0 : std::min(e - 1, a);
    double mean = 0;
    if (e > first) {
      for (std::size_t i = first; i < e; ++i) mean += counted(bands[i]);
      mean /= double(e - first);
    }
    double target = 0;
    // A mean of 0.02 or less leaves the peak as it is and sends the cable toward 0.
    if (mean > 0.02) {
      peaks[j] = std::max(peaks[j] * keep, mean);
      target = std::clamp(mean / peaks[j], 0.0, 1.0);
    }
    const double level = levels[j];
    // A level rises by at most 20 a second and falls by at most 1.6 a second, so going from 0 to 1
    // takes 0.05 s and falling back takes 0.625 s.
    levels[j] = float(std::clamp(std::max(level - 1.6 * h, std::min(level + 20 * h, target)), 0.0, 1.0));
  }
}

// Low follows the mean of cables 0 to 15 and high the mean of cables 32 to 63; cables 16 to 31
// count toward neither. Each may rise by 1/0.3 a second and fall by 1/2.5 a second.
void NarrowsEffect::stepMeans(float& low, float& high, std::span<const float, kCables> levels, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const float h = float(std::min(dt, 0.1));
  const auto follow = [h](float& value, std::span<const float> cables) {
    float mean = 0;
    for (float level : cables) mean += level;
    mean /= float(cables.size());
    value = std::clamp(value + std::clamp(mean - value, -h / 2.5f, h / 0.3f), 0.0f, 1.0f);
  };
  follow(low, levels.subspan(0, 16));
  follow(high, levels.subspan(32, 32));
}

// The bridge count turns over 16 metres after the bridge's own mark. At 1,030 metres the bridge is
// still 0 and the distance is -6. At 1,600 metres (200 beats) the bridge is 1 and the distance is
// 448.
NarrowsPosition NarrowsEffect::position(double beats) {
  NarrowsPosition at;
  if (std::isfinite(beats) && beats > 0) at.metres = kMetresABeat * std::min(beats, kMostBeats);
  at.bridge = std::uint64_t(std::max(0.0, std::floor((at.metres - 16) / kBridgeEvery)));
  at.distance = double(at.bridge + 1) * kBridgeEvery - at.metres;
  return at;
}

double NarrowsEffect::beatsFromText(const char* text) {
  // strtod reads only a leading number, so a word gives 0. A NaN or infinity also gives 0, and a
  // negative count is held at 0.
  const double beats = std::strtod(text, nullptr);
  return std::isfinite(beats) ? std::clamp(beats, 0.0, kMostBeats) : 0.0;
}

void NarrowsEffect::fillBlock(NarrowsBlock& block, float aspect, double beats,
                              std::span<const float, kCables> levels, float low, float high, double silentSeconds,
                              float quiet) {
  // Zeroing first leaves the streak rows at 0 on frames without a streak.
  block = {};
  const NarrowsPosition at = position(beats);
  // The wrap keeps the bridge number below 2^24, where a float still holds every whole number
  // exactly.
  const std::uint64_t next = at.bridge % kBridgeWrap;
  block.rows[0][0] = aspect;
  block.rows[0][1] = float(at.distance);
  block.rows[0][2] = float(next);
  block.rows[0][3] = float(std::fmod(at.metres, 512.0));
  const bool moving = std::isfinite(beats) && beats > 0;
  // This is the place within an 8-beat bar: 13 beats gives 0.625. The cap keeps float rounding
  // from reaching 1.
  block.rows[1][0] = moving ? std::min(float(std::fmod(std::min(beats, kMostBeats), 8.0) / 8), 0.99999994f) : 0.0f;
  block.rows[1][1] = low;
  block.rows[1][2] = high;
  const NarrowsStreak shown = streak(silentSeconds);
  if (shown.shows) {
    block.rows[1][3] = shown.weight * quiet;
    block.rows[2][0] = shown.headX;
    block.rows[2][1] = shown.headY;
    block.rows[2][2] = shown.tailX;
    block.rows[2][3] = shown.tailY;
  }
  // Sixteen rows of four cables fill rows 3 to 18, just before the bridges at row 19.
  for (int j = 0; j < kCables; ++j) block.rows[3 + j / 4][j % 4] = levels[std::size_t(j)];
  fillBridges(block, next);
}

// Silent time is cut into seven-second windows, and each window's number seeds one streak. The
// streak starts somewhere in the first 6.1 s and lasts 0.9 s, so it always ends inside its window.
// Its head eases out along the slant while the tail follows once the head has gone 35% of the way.
// The weight fades in over the first 15% and out over the last 40%.
NarrowsStreak NarrowsEffect::streak(double t) {
  NarrowsStreak shown;
  if (!std::isfinite(t) || t < 0) return shown;
  const double window = std::floor(t / kStreakWindow);
  // The fmod keeps the window number within an unsigned 32-bit value before the conversion.
  const std::uint32_t c = std::uint32_t(std::fmod(window, 1000000.0)) * 0x9E3779B1u;
  const double start = 6.1 * unit(c + 97);
  const double g = (t - kStreakWindow * window - start) / 0.9;
  if (g < 0 || g > 1) return shown;
  const float ox = 1.3f * unit(c + 98) - 0.65f;
  const float oy = 0.18f * unit(c + 99) + 0.34f;
  float slant = 0.35f + 0.85f * unit(c + 100);
  if (unit(c + 101) < 0.5f) slant = -slant;
  const float p = float((2 - g) * g);
  const float r = std::max(p - 0.35f, 0.0f);
  shown.shows = true;
  shown.headX = ox + 0.3f * p * std::sin(slant);
  shown.headY = oy - 0.3f * p * std::cos(slant);
  shown.tailX = ox + 0.3f * r * std::sin(slant);
  shown.tailY = oy - 0.3f * r * std::cos(slant);
  const float in = float(std::min(g / 0.15, 1.0)), out = float(std::min((1 - g) / 0.4, 1.0));
  shown.weight = smoothStep(in) * smoothStep(out);
  return shown;
}

float NarrowsEffect::unit(std::uint32_t x) { return journeyUnit(x); }

std::unique_ptr<EffectModule> makeNarrows() { return std::make_unique<NarrowsEffect>(); }

}  // namespace lum
