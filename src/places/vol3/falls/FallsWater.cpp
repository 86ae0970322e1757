/*
 * Turns each frame's hearing into the Falls' water state. That state is a level per column, each
 * band normalised by its own peak follower, plus a lip that rises on hits and leans forward on
 * beats. updateColumnLevels runs every frame and updateLip only on frames that advance. All state
 * lives in the object between frames.
 */
#include "places/vol3/falls/FallsWater.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "hearing/Heard.h"

namespace lum {

FallsWater::FallsWater(std::uint32_t columns, float height, float speed, float lift, float push)
    : columnLevels_(columns, 0.0f), height_(height), speed_(speed), lipLift_(lift), lipPush_(push), lipY_(height) {}

void FallsWater::followBands(const Hearing& hearing) {
  if (bandNorms_.size() != hearing.bandCount) bandNorms_.resize(hearing.bandCount, 0.0001f);
  const float dt = float(std::max(hearing.dt, 0.0));
  for (std::size_t i = 0; i < hearing.bandCount; ++i) {
    float& norm = bandNorms_[i];
    const float level = hearing.bands[i];
    // A peak follower that rises at 6/s and sinks at 0.35/s. At 60 fps it closes 10% of a rise but
    // only about 0.6% of a fall each frame. The 0.0001 floor keeps the divisions in
    // updateColumnLevels finite.
    const float rate = norm < level ? 6.0f : 0.35f;
    norm = std::max(norm + (level - norm) * std::min(1.0f, rate * dt), 0.0001f);
  }
}

void FallsWater::updateColumnLevels(const Hearing& hearing) {
  if (hearing.bands == nullptr || hearing.bandCount == 0) {
    std::fill(columnLevels_.begin(), columnLevels_.end(), 0.0f);
    return;
  }
  followBands(hearing);
  const std::size_t bands = hearing.bandCount;
  const std::size_t columns = columnLevels_.size();
  for (std::size_t j = 0; j < columns; ++j) {
    // Columns spread evenly over the bands and blend the two nearest. With 4 bands and 10 columns,
    // column 5 sits at 1.67, two thirds of the way from band 1 to band 2.
    const float d = columns < 2 ? 0.0f : float(j) / float(columns - 1) * float(bands - 1);
    const std::size_t i0 = std::min(std::size_t(d), bands - 1);
    const std::size_t i1 = std::min(i0 + 1, bands - 1);
    const float a = hearing.bands[i0] / bandNorms_[i0];
    const float b = hearing.bands[i1] / bandNorms_[i1];
    columnLevels_[j] = std::clamp(a + (b - a) * (d - float(i0)), 0.0f, 1.0f);
  }
}

void FallsWater::countBeat(const Hearing& hearing, double clock) {
  // A jump of several beats in one frame (a seek, a stall) is still one beat.
  if (std::floor(hearing.beats) > std::floor(lastBeats_)) {
    beatImpulse_ = 1.0f;
    beatRing_[beatRingNext_] = float(clock);
    beatRingNext_ = (beatRingNext_ + 1) % beatRing_.size();
  }
  lastBeats_ = hearing.beats;
}

void FallsWater::moveLip(float dt) {
  const float targetY = height_ + lipLift_ * hitImpulse_;
  const float targetZ = lipPush_ * beatImpulse_;
  // The lip chases its targets at 2 m/s up and down, and at 0.45·speed forward (about 0.99 m/s at
  // speed 2.2).
  const float stepY = 2.0f * dt;
  const float stepZ = 0.45f * speed_ * dt;
  lipY_ += std::clamp(targetY - lipY_, -stepY, stepY);
  lipZ_ += std::clamp(targetZ - lipZ_, -stepZ, stepZ);
}

void FallsWater::updateLip(const Hearing& hearing, float dt, double clock) {
  if (hearing.heard != nullptr && sumBands(bandSums_, *hearing.heard, dt) != BandKind::none) {
    const float strongest = std::max({bandSums_.kickStrength, bandSums_.lowMidStrength, bandSums_.highMidStrength,
                                      bandSums_.hatStrength});
    // A hit only raises the impulse, never lowers it; a band sum of 3 or more counts as a full
    // hit.
    hitImpulse_ = std::max(hitImpulse_, std::clamp(strongest / 3.0f, 0.0f, 1.0f));
  }
  countBeat(hearing, clock);
  // Both impulses decay by the same factor, about 0.947 a frame at 60 fps.
  const float keep = 1.0f - std::min(3.2f * dt, 1.0f);
  hitImpulse_ *= keep;
  beatImpulse_ *= keep;
  moveLip(dt);
}

}  // namespace lum
