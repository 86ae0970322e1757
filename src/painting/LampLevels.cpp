/*
 * Turns each frame's band loudness into lamp-group weights and the phases of a painting's moving
 * things. step runs a fixed order: hearKinds sets heard and the overall and third levels,
 * hearDivisions measures band divisions, holdLamps builds held levels for driven groups,
 * moveThings advances the moving things, then targets and stepWeights move the weights. Each stage
 * reads state the earlier ones wrote this frame (heard, raw, divisionRaw, lamp), so the order
 * cannot change. takeRowValues is called separately; where hooks follow a row value, it overwrites
 * stir2, roundTurn and the painted values from the first live row.
 */
#include "painting/LampLevels.h"

#include <algorithm>
#include <cmath>


namespace lum {
namespace {

constexpr float kQuiet = 0.003f;  // a level at or below this is silence
// Caps the step every rate uses, so a stall of half a second moves things no further than a frame
// of a thirtieth of a second.
constexpr double kLongestStep = 1.0 / 30.0;

// A NaN or infinite input gives 0 instead of spreading.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// Keeps the part above the floor: 1.25 gives 0.25 and -0.25 gives 0.75.
float fraction(float v) { return std::isfinite(v) ? v - std::floor(v) : 0.0f; }
// The weight a group keeps when nothing is heard: 0..4, and 1 when the row gives nothing usable.
float silentWeight(float c) { return std::isfinite(c) ? std::clamp(c, 0.0f, 4.0f) : 1.0f; }

// The first two hooks move a framing thing; the third paints one with a fragment of its own.
bool movingHookUsable(const PaintedThingHook& hook) {
  // The hook needs no fragment, a thing index of 0..23 and a box, and either a level kind of 1..4
  // or a value index to follow.
  return hook.fragment == nullptr && hook.thing >= 0 && hook.thing < 24 && hook.box != nullptr &&
         ((hook.kind >= 1 && hook.kind <= 4) || hook.valueIndex >= 0);
}
// This matches movingHookUsable except that the hook must carry a fragment.
bool paintedHookUsable(const PaintedThingHook& hook) {
  return hook.fragment != nullptr && hook.thing >= 0 && hook.thing < 24 && hook.box != nullptr &&
         ((hook.kind >= 1 && hook.kind <= 4) || hook.valueIndex >= 0);
}

// Eases toward a target, quickly rising and slowly falling, the step no longer than a thirtieth of a second.
float ease(float value, float target, double dt) {
  // Rising uses a 0.1 s time constant and falling uses 0.35 s.
  const double tau = target > value ? 0.1 : 0.35;
  // For example, rising with dt of 1/60 gives k = 1 - exp(-1/6), which is about 0.15 of the gap.
  const auto k = static_cast<float>(1.0 - std::exp(-std::min(dt, kLongestStep) / tau));
  return std::clamp(value + (target - value) * k, 0.0f, 1.0f);
}

}  // namespace

bool validKind(const LampGroupStyle& style) {
  if (style.kind >= 1 && style.kind <= 4) return true;
  // Kind 5 needs 1..16 turns and a turn index below that count; every other kind outside 1..4 is
  // invalid.
  return style.kind == 5 && style.turns >= 1 && style.turns <= 16 && style.turn < style.turns;
}

bool drivenGroup(const LampGroupStyle& style) {
  // A group that shares power is never driven, whatever its flags. flag1 alone drives a group even
  // when its kind is invalid.
  return ((validKind(style) && style.flag0 != 0) || style.flag1 != 0) && !(style.share > 0);
}

FramingRow breathingRow(const FramingRow* row, int groupCount) {
  FramingRow breathing = row != nullptr ? *row : FramingRow{};
  const int count = std::clamp(groupCount, 0, static_cast<int>(LampLevels::kGroups));
  for (int g = 0; g < count; ++g) {
    LampGroupStyle& style = breathing.groups[static_cast<std::size_t>(g)];
    // A group past the row's own count counts as plain, and so does one with no kind, flags, share
    // or switch.
    const bool plain = g >= breathing.groupCount || (style.kind == 0 && style.flag0 == 0 && style.flag1 == 0 &&
                                                     !(style.share > 0) && style.switchable == 0);
    if (!plain) continue;
    style = LampGroupStyle{};
    // Plain groups cycle through kinds 2, 3 and 4 (the low, middle and high thirds) by index.
    // Group 0 is low, 1 middle, 2 high and 3 low again.
    style.kind = 2 + g % 3;
    // The quiet weight is 0.8, the loud weight 1.25, and the weight in silence 1.
    style.a = 0.8f, style.b = 1.25f, style.c = 1;
  }
  // The count only grows, so a row that names more groups than asked keeps them all.
  breathing.groupCount = std::max(breathing.groupCount, count);
  return breathing;
}

void LampLevels::step(const FramingRow* row, std::span<const float> bands, double dt, const MayMove& mayMove,
                      const Framing& framing) {
  if (!std::isfinite(dt) || dt <= 0) return;
  // k is the share of the gap that smoothed levels close this frame, with a 0.9 s time constant.
  // decay lets peaks sink with a 12 s time constant; for dt of 1/60 it is about 0.9986.
  const double k = 1.0 - std::exp(-dt / 0.9);
  const double decay = std::exp(-dt / 12.0);
  hearKinds(bands, k, decay);
  hearDivisions(row, bands, k, decay);
  holdLamps(row, dt);
  if (row != nullptr) {
    moveThings(*row, dt, mayMove);
  } else {
    // Without a row, all three moving things rest at zero.
    stir = stir2 = roundTurn = 0;
  }
  const std::array<float, kGroups> wanted = targets(row, mayMove, framing);
  // The row's gain scales the rate by 0..4, using 1 when the gain is not finite.
  float rate = static_cast<float>(std::min(dt, kLongestStep));
  if (row != nullptr) rate *= std::isfinite(row->gain) ? std::clamp(row->gain, 0.0f, 4.0f) : 1.0f;
  stepWeights(row, wanted, rate);
}

// The overall level and the three thirds of the bands, each measured against its own slowly falling peak.
void LampLevels::hearKinds(std::span<const float> bands, double k, double decay) {
  std::array<double, 3> thirds{};
  const std::size_t count = bands.size();
  // Band i falls in third 3i/count. For example, with 9 bands, bands 0..2 are low, 3..5 middle and
  // 6..8 high. No bands leave every third at 0.
  for (std::size_t i = 0; i < count; ++i) thirds[3 * i / count] += unit(bands[i]);
  // With fewer than three bands, each third's sum is used as it stands.
  const double perThird = count < 3 ? 1.0 : static_cast<double>(count) / 3.0;
  std::array<float, kKinds> level{};
  for (std::size_t t = 0; t < 3; ++t) level[kLow + t] = static_cast<float>(thirds[t] / perThird);
  level[kOverall] = (level[kLow] + level[kMiddle] + level[kHigh]) / 3.0f;
  // At or below kQuiet, every raw value this frame is 0, and later stages treat the frame as
  // silence.
  heard = level[kOverall] > kQuiet;
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    // The peak sinks by decay each frame but jumps straight to any louder level, so raw is the
    // level against recent loudness.
    peaks[kind] = std::max(static_cast<float>(decay) * peaks[kind], level[kind]);
    // Dividing by at least kQuiet keeps a near-zero peak from inflating raw.
    raw[kind] = heard ? std::clamp(level[kind] / std::max(peaks[kind], kQuiet), 0.0f, 1.0f) : 0.0f;
    smoothed[kind] += static_cast<float>(k) * (raw[kind] - smoothed[kind]);
  }
}

// Each group of a band division measured against the larger of its own peak and its share of the loudest's.
void LampLevels::hearDivisions(const FramingRow* row, std::span<const float> bands, double k, double decay) {
  const std::size_t count = bands.size();
  float loudest = 0;
  for (std::size_t g = 0; g < kGroups; ++g) {
    const bool division = row != nullptr && static_cast<std::int32_t>(g) < row->groupCount &&
                          row->groups[g].kind == 5 && validKind(row->groups[g]);
    if (!division) {
      divisionPeaks[g] = divisionLevels[g] = divisionRaw[g] = divisionSmoothed[g] = 0;
      continue;
    }
    const LampGroupStyle& style = row->groups[g];
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Band i falls in division i*turns/count, clamped to the last. For example, 8 bands and 4
      // turns put bands 2 and 3 in division 1.
      const std::size_t d = std::min<std::size_t>(i * style.turns / count, style.turns - 1u);
      if (d == style.turn) sum += unit(bands[i]);
    }
    // per is the number of bands in one division, or 1 when there are fewer bands than divisions.
    const double per = count < style.turns ? 1.0 : static_cast<double>(count) / style.turns;
    divisionLevels[g] = static_cast<float>(sum / per);
    divisionPeaks[g] = std::max(static_cast<float>(decay) * divisionPeaks[g], divisionLevels[g]);
    // loudest covers every division's peak before the second loop, which compares each division
    // against it.
    loudest = std::max(loudest, divisionPeaks[g]);
  }
  for (std::size_t g = 0; row != nullptr && g < kGroups; ++g) {
    if (static_cast<std::int32_t>(g) >= row->groupCount || row->groups[g].kind != 5 || !validKind(row->groups[g])) {
      continue;
    }
    const float share = unit(row->groups[g].loudestShare);
    // A division is measured against at least loudestShare of the loudest peak, so a quiet one
    // cannot read full beside far louder ones. For example, peaks of 0.2 and 1.0 with a share of
    // 0.5 give a reference of 0.5.
    const float reference = std::max({divisionPeaks[g], loudest * share, kQuiet});
    divisionRaw[g] = heard ? std::clamp(divisionLevels[g] / reference, 0.0f, 1.0f) : 0.0f;
    divisionSmoothed[g] += static_cast<float>(k) * (divisionRaw[g] - divisionSmoothed[g]);
  }
}

// A driven group's lamp holds its level, falling at most 1.1 a second, and follows the held level quickly.
void LampLevels::holdLamps(const FramingRow* row, double dt) {
  // The lamp follows with a 0.06 s time constant.
  const auto follow = static_cast<float>(1.0 - std::exp(-dt / 0.06));
  for (std::size_t g = 0; g < kGroups; ++g) {
    const bool driven = row != nullptr && static_cast<std::int32_t>(g) < row->groupCount &&
                        drivenGroup(row->groups[g]);
    if (!driven) {
      held[g] = lamp[g] = 0;
      continue;
    }
    const LampGroupStyle& style = row->groups[g];
    float source = 0;
    if (style.kind == 5) {
      source = divisionRaw[g];
    } else if (style.kind >= 1 && style.kind <= 4) {
      // Kinds 1..4 map to raw indices 0..3: overall, low, middle, high.
      source = raw[static_cast<std::size_t>(style.kind - 1)];
    }
    // For example, held 0.8 with dt 0.1 and source 0.5 gives max(0.69, 0.5) = 0.69.
    held[g] = std::clamp(std::max(held[g] - static_cast<float>(1.1 * dt), source), 0.0f, 1.0f);
    lamp[g] = std::clamp(lamp[g] + follow * (held[g] - lamp[g]), 0.0f, 1.0f);
  }
}

// How far this frame's level of a kind rises above its smoothed level: what stirs a moving thing.
float LampLevels::riseOf(std::uint8_t kind) const {
  if (!heard || kind < 1 || kind > 4) return 0;
  const std::size_t i = kind - 1u;
  // A rise of 0.35 above the smoothed level reads as a full stir.
  return std::clamp((raw[i] - smoothed[i]) / 0.35f, 0.0f, 1.0f);
}

void LampLevels::moveThings(const FramingRow& row, double dt, const MayMove& mayMove) {
  const PaintedThingHook& first = row.hooks[0];
  // When it may not move, or its hook is unusable, stir snaps to 0 instead of easing.
  stir = mayMove[0] && movingHookUsable(first) ? ease(stir, riseOf(first.kind), dt) : 0.0f;
  const PaintedThingHook& second = row.hooks[1];
  if (!mayMove[1] || !movingHookUsable(second)) {
    stir2 = 0;
  } else if (second.valueIndex < 0) {
    // With a live value the hearing step sets it from the painting's first row instead.
    if (second.smoothstep != 0) {
      // The turn advances by the capped step, so a long frame cannot skip through the 1.6 s turn.
      turnSecond(second.kind, static_cast<float>(std::min(dt, kLongestStep)));
    } else {
      stir2 = ease(stir2, riseOf(second.kind), dt);
    }
  }
  const PaintedThingHook& painted = row.hooks[2];
  if (mayMove[2] && paintedHookUsable(painted)) {
    turnPainted(painted.kind, dt);
  } else {
    // roundTurn resets to 0 whenever the painted thing may not move.
    roundTurn = 0;
  }
}

void LampLevels::takeRowValues(const FramingRow& row, const FirstRow& first, const MayMove& mayMove) {
  // The hook's value when the row holds it and it may move its thing; else 0, in the row too.
  const auto take = [&first](std::int32_t v, bool mayTake, float& into) {
    // A value counts as held when the row is given, the index is 0..63 and the index is below the
    // row's own count.
    const bool held = first.values != nullptr && v >= 0 && v < 64 && static_cast<std::uint32_t>(v) < first.count;
    if (held && first.on && mayTake) {
      into = unit((*first.values)[static_cast<std::size_t>(v)]);
      return;
    }
    into = 0;
    // The slot is zeroed whenever it fits the 64 values, even when the row is off or the index is
    // past its count.
    if (first.values != nullptr && v >= 0 && v < 64) (*first.values)[static_cast<std::size_t>(v)] = 0;
  };
  const PaintedThingHook& second = row.hooks[1];
  // Only a second hook that follows a value is taken here; otherwise moveThings sets stir2.
  if (second.valueIndex >= 0 && movingHookUsable(second)) take(second.valueIndex, mayMove[1], stir2);
  const PaintedThingHook& painted = row.hooks[2];
  if (painted.valueIndex < 0 || !paintedHookUsable(painted)) return;
  take(painted.valueIndex, mayMove[2], roundTurn);
  // The phase and pair reset on each call, so they stay 0 unless the turn is taken below.
  paintedPhase = 0, paintedPair = {};
  // This is take's held test together with mayMove[2]; valueIndex is already known to be
  // non-negative here.
  const bool turnTaken = painted.valueIndex < 64 && static_cast<std::uint32_t>(painted.valueIndex) < first.count &&
                         first.values != nullptr && first.on && mayMove[2];
  if (!turnTaken) return;
  const auto valueAt = [&first](std::int32_t v) {
    // Indices outside the row's values, such as -1 or a pair's second index past the count, give
    // 0.
    if (v < 0 || v >= 64 || static_cast<std::uint32_t>(v) >= first.count) return 0.0f;
    const float value = (*first.values)[static_cast<std::size_t>(v)];
    return std::isfinite(value) ? value : 0.0f;
  };
  paintedPhase = valueAt(painted.phaseSource);
  if (painted.pairIndex >= 0) paintedPair = {valueAt(painted.pairIndex), valueAt(painted.pairIndex + 1)};
}

// The second thing turns once, over 1.6 seconds, when a rise beats a threshold that sinks while music plays and
// goes back up after each turn: loud passages turn it now and then, not every beat.
void LampLevels::turnSecond(std::uint8_t kind, float a0) {
  // NaN marks the threshold as unset, and the first call sets it to 1.6.
  if (!std::isfinite(turnThreshold)) turnThreshold = 1.6f;
  if (stir2 > 0) {
    // A turn in progress advances by a0/1.6 each frame and ends by snapping back to 0 at 1. For
    // example, an a0 of 1/30 takes 48 frames.
    stir2 += a0 / 1.6f;
    if (stir2 >= 1) stir2 = 0;
    return;
  }
  // While sound is heard, the threshold sinks by 0.0625 per second of capped step, down to 0.45.
  // From 1.6 that floor takes about 18 s.
  if (heard) turnThreshold = std::max(0.45f, turnThreshold - 0.0625f * a0);
  if (a0 > 0 && riseOf(kind) >= turnThreshold) {
    turnThreshold = 1.6f;
    // Starting at a0/1.6 rather than 0 marks the turn as begun, since stir2 > 0 is what carries it
    // on.
    stir2 = a0 / 1.6f;
  } else {
    stir2 = 0;
  }
}

// The painted thing goes round once in 45 seconds at full level.
void LampLevels::turnPainted(std::uint8_t kind, double dt) {
  // The turn is wrapped into 0..1 first, so a frame that does not advance still leaves it in
  // range.
  roundTurn = fraction(roundTurn);
  if (kind < 1 || kind > 4 || !heard) return;
  const float level = smoothed[kind - 1u];
  if (!std::isfinite(level)) return;
  // For example, level 1 with dt 1/30 adds 1/1350 of a turn.
  roundTurn = fraction(roundTurn + static_cast<float>(std::min(dt, kLongestStep)) * unit(level) / 45.0f);
}

float LampLevels::targetOf(const LampGroupStyle& style, std::size_t group) const {
  float target = 1;
  if (drivenGroup(style)) {
    // A driven group runs from its quiet value a (its silent weight when nothing is heard) to b by
    // its lamp level.
    const float low = heard ? style.a : silentWeight(style.c);
    target = std::max(0.0f, low + unit(lamp[group]) * (style.b - low));
  } else if (!heard) {
    target = silentWeight(style.c);
  } else if (validKind(style)) {
    // Kind 5 follows its division's smoothed level; kinds 1..4 follow the matching kind's.
    const float level = style.kind == 5 ? divisionSmoothed[group] : smoothed[static_cast<std::size_t>(style.kind - 1)];
    target = std::max(0.0f, style.a + unit(level) * (style.b - style.a));
  }
  // A non-finite result, such as one from a NaN a or b, falls back to 1.
  return std::isfinite(target) ? target : 1.0f;
}

std::array<float, LampLevels::kGroups> LampLevels::targets(const FramingRow* row, const MayMove& mayMove,
                                                         const Framing& framing) const {
  std::array<float, kGroups> wanted;
  // Every group past the row's count wants 1, as does every group when there is no row.
  wanted.fill(1.0f);
  if (row == nullptr) return wanted;
  for (std::size_t g = 0; g < kGroups && static_cast<std::int32_t>(g) < row->groupCount; ++g) {
    wanted[g] = targetOf(row->groups[g], g);
  }
  if (heard) {
    double shares = 0, weighed = 0;
    for (std::size_t g = 0; g < kGroups; ++g) {
      if (!(row->groups[g].share > 0)) continue;
      shares += row->groups[g].share;
      weighed += static_cast<double>(row->groups[g].share) * wanted[g];
    }
    // Scaling by shares/weighed sets the share-weighted mean of the sharing groups' targets to 1.
    // For example, two groups of share 1 wanting 0.5 each are both raised to 1. Each group is
    // capped at 2.
    const double scale = shares / weighed;
    // A zero or non-finite weighed sum leaves the targets unscaled.
    if (weighed > 1e-9 && std::isfinite(weighed) && std::isfinite(scale)) {
      for (std::size_t g = 0; g < kGroups; ++g) {
        if (row->groups[g].share > 0) wanted[g] = std::min(2.0f, static_cast<float>(wanted[g] * scale));
      }
    }
  }
  const bool driven = row->drivenGroup >= 0 && row->drivenGroup < static_cast<std::int32_t>(kGroups);
  if (driven && row->groupDriver != nullptr && mayMove[2] && paintedHookUsable(row->hooks[2])) {
    // The driver's light, clamped to 0..1, dims the driven group's target from the framing and the
    // painted thing's turn.
    const float light = row->groupDriver(framing, std::isfinite(roundTurn) ? roundTurn : 0.0f);
    if (std::isfinite(light)) wanted[static_cast<std::size_t>(row->drivenGroup)] *= std::clamp(light, 0.0f, 1.0f);
  }
  return wanted;
}

// Weights move toward their targets, rising faster than they fall; the groups that share power are held so that
// their total light moves no further than toward where it is going.
void LampLevels::stepWeights(const FramingRow* row, const std::array<float, kGroups>& wanted, float rate) {
  std::array<float, kGroups> steps{}, aims{};
  const bool firstStep = !started;
  started = true;
  for (std::size_t g = 0; g < kGroups; ++g) {
    const LampGroupStyle* style = row != nullptr ? &row->groups[g] : nullptr;
    // A switchable group aims at 0 while lightsOn is false.
    aims[g] = style != nullptr && style->switchable != 0 && !lightsOn ? 0.0f : wanted[g];
    const bool straight = style != nullptr && style->flag0 != 0 && validKind(*style) && !(style->share > 0);
    const float gap = aims[g] - weights[g];
    // Straight groups, and every group on the first step, jump to their aim. Others may fall 0.15
    // and rise 0.6 per unit of rate.
    steps[g] = straight || firstStep ? gap : std::clamp(gap, -0.15f * rate, 0.6f * rate);
  }
  if (row != nullptr && !firstStep) {
    double total = 0, weight = 0, up = 0, down = 0;
    for (std::size_t g = 0; g < kGroups; ++g) {
      const float u = row->groups[g].share;
      if (!(u > 0)) continue;
      // Over the sharing groups, total is where their light is going, weight is where it is now,
      // and up and down are the planned steps.
      total += u * aims[g];
      weight += u * weights[g];
      (steps[g] > 0 ? up : down) += u * steps[g];
    }
    const double after = weight + up + down;
    double upScale = 1, downScale = 1;
    if (std::isfinite(total) && std::isfinite(after)) {
      const double most = std::max(total, weight), least = std::min(total, weight);
      // Rises that would carry the shared light past the larger of now and aim are scaled to land
      // on it. For example, weight 1, total 1.2, up 0.5 and down 0 give an upScale of 0.4.
      if (up > 0 && after > most) {
        upScale = std::clamp((most - weight - down) / up, 0.0, 1.0);
      } else if (down < 0 && after < least && (least - weight - up) / down <= 1) {
        downScale = std::max(0.0, (least - weight - up) / down);
      }
    }
    for (std::size_t g = 0; g < kGroups; ++g) {
      if (!(row->groups[g].share > 0)) continue;
      steps[g] *= static_cast<float>(steps[g] > 0 ? upScale : downScale);
    }
  }
  for (std::size_t g = 0; g < kGroups; ++g) weights[g] += steps[g];
}

}  // namespace lum
