/*
 * Packs the backhoe's state into the float block its shaders read, four floats to a group. Framing
 * and time come first, then arm, bucket, truck and song values, then eight flag springs. Up to
 * kToyPlaces toys follow from group 14, sand grains from group 24, and the sand profile from float
 * 192.
 */
#include "places/vol7/BackhoeBlock.h"

#include <algorithm>
#include <cmath>

#include "places/vol7/BackhoeState.h"

namespace lum {
namespace {

// Writes group `group`, floats 4*group to 4*group+3.
void put(std::span<float, BackhoeBlock::kFloats> block, std::size_t group, double a, double b, double c, double d) {
  block[group * 4 + 0] = float(a);
  block[group * 4 + 1] = float(b);
  block[group * 4 + 2] = float(c);
  block[group * 4 + 3] = float(d);
}

double toyCode(const BackhoeToy& toy) {
  // Kind 2 and colour 3 on the heap pack to 2 + 12 + 64 = 78.
  return double(toy.kind + 4 * toy.colour + (toy.state == ToyPlace::heap ? 64 : 0));
}

// A toy in the bucket takes place 0, a toy riding in the truck place 1 or 2 (its seat), and toys falling or on
// the heap the places from 3 on, in slot order, while places remain.
void putToys(const BackhoeState& state, std::span<float, BackhoeBlock::kFloats> block) {
  constexpr std::size_t kFirst = 14;
  // Every place starts at code -1 and stays there if no toy takes it. Toys in any other state, or
  // past the last place, are left out.
  for (std::size_t place = 0; place < BackhoeBlock::kToyPlaces; ++place) put(block, kFirst + place, 0, 0, -1, 0);
  std::size_t next = 3;
  for (const BackhoeToy& toy : state.toys) {
    std::size_t place = BackhoeBlock::kToyPlaces;
    if (toy.state == ToyPlace::bucket) place = 0;
    if (toy.state == ToyPlace::truck) place = 1 + std::size_t(std::clamp(toy.seat, 0, 1));
    if ((toy.state == ToyPlace::falling || toy.state == ToyPlace::heap) && next < BackhoeBlock::kToyPlaces) place = next++;
    if (place < BackhoeBlock::kToyPlaces) put(block, kFirst + place, toy.x, toy.y, toyCode(toy), toy.angle);
  }
}

}  // namespace

void BackhoeBlock::fill(const BackhoeState& state, float aspect, std::uint32_t height, std::span<float, kFloats> block) {
  // fit shrinks views narrower than 1.42: an aspect of 1 gives a fit of about 0.704, so the pixel
  // size is 2/(height*0.704).
  const double shown = std::isfinite(aspect) && aspect > 0 ? double(aspect) : 1.0;
  const double fit = std::min(shown / 1.42, 1.0);
  put(block, 0, shown, 2.0 / (double(std::max<std::uint32_t>(height, 1)) * fit), state.dustTime, fit);
  put(block, 1, 0, state.phaseB, state.phaseA, 0);
  put(block, 2, 0, 1, 1, 0);
  put(block, 3, 0, state.jolt + state.wobble.position - 0.012 * state.low, state.shake, state.midLift);
  put(block, 4, state.arm.elbow[0], state.arm.elbow[1], state.arm.pin[0], state.arm.pin[1]);
  put(block, 5, state.bucketX, state.bucketY, state.bucketAngle, state.load);
  put(block, 6, state.truckX, state.truckBounce.position, state.bedAngle, state.wheelAngle);
  put(block, 7, state.truckLoad, state.streamTime, 0.03 + 0.07 * state.mid, state.overall);
  put(block, 8, state.bedAngle / 0.78, state.stream, state.arm.truckTip[0], state.arm.truckTip[1]);
  put(block, 9, state.arm.truckGround[0], state.arm.truckGround[1], state.arm.pivot[0], state.arm.pivot[1]);
  put(block, 10, std::fmod(state.songIndex, 3.0), 0, 0, 0);
  put(block, 11, state.beatBob.position, state.facing[0], state.facing[1], 1.0 - state.idle);
  // Flags fill floats 48-55, which are groups 12 and 13.
  for (std::size_t i = 0; i < 8; ++i) block[12 * 4 + i] = float(state.flags[i].position);
  putToys(state, block);
  for (std::size_t i = 0; i < state.grains.size(); ++i) {
    const BackhoeGrain& grain = state.grains[i];
    put(block, 24 + i, grain.x, grain.y, grain.size, grain.flying ? 1.0 : 0.0);
  }
  // Profile columns start at float 192, which is group 48.
  for (std::size_t k = 0; k < BackhoeState::kColumns; ++k) block[48 * 4 + k] = float(state.profile[k]);
}

}  // namespace lum
