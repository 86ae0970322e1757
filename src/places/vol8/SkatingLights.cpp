/*
 * Builds the bulbs the show pass draws for the string lights and the picture boxes they can touch.
 * The tree spiral is placed first and then the eaves of each lit house, all through Placer, which
 * appends a bulb, gives it a colour from a hash fraction and grows the box of both the bulb and
 * its mirror image below the ice. Only the boxes depend on `aspect`.
 */
#include "places/vol8/SkatingLights.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/PondView.h"

namespace lum {

// Only the first two houses have lit set to 1, so only they get eave bulbs.
const PondHouse kPondHouses[7] = {{9.5f, 93.0f, 8.2f, 7.0f, 5.0f, 3.1f, 0.04f, 0, 0.7f, 1},
                                  {-13.4f, 91.0f, 7.6f, 6.6f, 4.5f, 2.9f, -0.06f, 1, 0.6f, 1},
                                  {-1.8f, 97.5f, 9.0f, 7.5f, 5.6f, 3.3f, 0.02f, 2, 0.5f, 0},
                                  {21.5f, 95.0f, 7.0f, 6.5f, 4.8f, 3.0f, 0.1f, 3, 0.6f, 0},
                                  {-25.5f, 96.0f, 8.0f, 7.0f, 5.2f, 3.2f, -0.12f, 0, 0.5f, 0},
                                  {31.5f, 99.0f, 7.5f, 6.5f, 4.6f, 2.8f, 0.15f, 1, 0.4f, 0},
                                  {-36.5f, 100.5f, 7.0f, 6.0f, 4.2f, 2.7f, -0.2f, 2, 0.4f, 0}};

namespace {

constexpr float kTwoPi = 6.28318531f;

// With uniform f, 46% of bulbs take the first colour, then 16%, 14%, 12% and 12%.
void bulbColour(float f, float out[3]) {
  static constexpr float kColours[5][3] = {
      {1.0f, 0.74f, 0.46f}, {1.0f, 0.16f, 0.1f}, {0.2f, 0.85f, 0.32f}, {0.26f, 0.42f, 1.0f}, {1.0f, 0.58f, 0.1f}};
  const int pick = f < 0.46f ? 0 : f < 0.62f ? 1 : f < 0.76f ? 2 : f < 0.88f ? 3 : 4;
  std::copy_n(kColours[pick], 3, out);
}

// The xor keeps the hashed value below 2^24, so scaling by 1/2^24 gives a fraction in [0, 1).
float treeFraction(std::uint32_t c) {
  const std::uint32_t h = (c ^ (c >> 15)) * 0x846CA68Bu;
  return float((h & 0xFFFFFFu) ^ (h >> 16)) * (1.0f / 16777216.0f);
}

float eaveFraction(std::uint32_t g) {
  const std::uint32_t h1 = (g ^ (g >> 16)) * 0x7FEB352Du;
  const std::uint32_t h2 = (h1 ^ (h1 >> 15)) * 0x846CA68Bu;
  return float((h2 & 0xFFFFFFu) ^ (h2 >> 16)) * (1.0f / 16777216.0f);
}

// Boxes are in picture fractions, across from the left and down from the top; u = v = 0 lands at
// (0.5, 0.5). Points not in front of the camera, NaN depth included, are skipped.
void growBox(float box[4], float x, float y, float z, float aspect) {
  const pond::ViewPoint p = pond::seen(x, y, z);
  if (!(p.depth > 0)) return;
  const float v = pond::halfHeight(aspect);
  const float across = p.u / (2 * v * aspect) + 0.5f, down = 0.5f - p.v / (2 * v);
  box[0] = std::min(box[0], across);
  box[1] = std::min(box[1], down);
  box[2] = std::max(box[2], across);
  box[3] = std::max(box[3], down);
}

void widen(float box[4], float upDown) {
  box[0] -= 0.006f;
  box[2] += 0.006f;
  box[1] -= upDown;
  box[3] += upDown;
}

class Placer {
 public:
  Placer(SkatingLightsRecord& record, float aspect) : record_(record), aspect_(aspect) {}
  // Each bulb is eight floats: position, 1, colour, size. The count is not checked here; the loops
  // stop at 100 and 160 bulbs. The reflection box uses the point mirrored through y = 0.
  void add(float x, float y, float z, float f, float size, float box[4], float reflection[4]) {
    float* bulb = record_.bulbs[count_++];
    bulb[0] = x;
    bulb[1] = y;
    bulb[2] = z;
    bulb[3] = 1;
    bulbColour(f, bulb + 4);
    bulb[7] = size;
    growBox(box, x, y, z, aspect_);
    growBox(reflection, x, -y, z, aspect_);
  }
  int count() const { return count_; }

 private:
  SkatingLightsRecord& record_;
  float aspect_;
  int count_ = 0;
};

}  // namespace

SkatingLightsRecord skatingLights(float aspect) {
  SkatingLightsRecord record{};
  for (float* box : {record.treeBox, record.treeReflectionBox, record.eavesBox, record.eavesReflectionBox}) {
    // Boxes start inverted so the first bulb sets them; a box no bulb reaches stays inverted, even
    // after widening.
    box[0] = box[1] = 2;
    box[2] = box[3] = -1;
  }
  Placer placer(record, aspect);
  std::uint32_t first = 0x7FC19F87u, second = 0x7FEB352Du;
  for (int j = 0; j < 300 && placer.count() < 100; ++j) {
    const float f1 = treeFraction(first), f2 = treeFraction(second);
    const float a = float(j) * 53.407078f / 300 - 6.2537823f + (f1 - 0.5f) * 0.25f;
    // A bulb is placed only where the shifted angle lies within 1.25 rad of a whole turn, so each
    // winding is lit along one arc.
    if (std::fabs(std::remainder(a + 3.1121893f, kTwoPi)) <= 1.25f) {
      // The radius shrinks as the height rises: j = 150 gives t = 0.5, a radius of about 0.91 and
      // a height of 4.22.
      const float t = float(j) * 0.86f / 300 + 0.07f;
      const float r = std::pow(1 - t, 1.02f) * 2.3f * 0.8f;
      placer.add(2.4f + r * std::sin(a), 0.42f + 7.6f * t, 81.6f + r * std::cos(a), f2, 0.035f, record.treeBox,
                 record.treeReflectionBox);
    }
    // Both counters advance on every step, taken or not, so a bulb's jitter and colour depend only
    // on j.
    first += 2137945147u;
    second += 2129769289u;
  }
  // Taken before the eaves, so the first treeCount bulbs are the tree's.
  record.treeCount = float(placer.count());
  std::uint32_t g = 5;
  for (int k = 0; k < 7; ++k) {
    const PondHouse& house = kPondHouses[k];
    if (house.lit >= 0.5f) {
      const float w = house.width + 0.5f;
      // n segments give n + 1 bulbs: house 0 has w = 8.7, n = 29 and 30 bulbs; house 1 has 28.
      const int n = int(w / 0.3f);
      const float eave = house.eaveHeight + 0.55f - 0.12f, front = -0.5f * house.depth - 0.3f;
      const float c = std::cos(house.rotation), s = std::sin(house.rotation);
      for (int l = 0; l <= n && placer.count() < 160; ++l) {
        const float along = -w / 2 + w * float(l) / float(n);
        // The sag repeats every six bulbs and is deepest, 0.06, where l % 6 is 3.
        const float sag = -0.06f * std::sin(float(l % 6) * 3.14159265f / 6);
        placer.add(house.x + along * c - front * s, eave + sag, house.z + along * s + front * c, eaveFraction(g),
                   0.032f, record.eavesBox, record.eavesReflectionBox);
        g += 31;
      }
    }
    // Reset per house, so a house's colours don't depend on how many bulbs the earlier houses had.
    g = 5 + 3100 * std::uint32_t(k + 1);
  }
  record.lightCount = float(placer.count());
  widen(record.treeBox, 0.006f);
  widen(record.eavesBox, 0.006f);
  // Reflection boxes are padded 0.03 up and down, against 0.006 for the bulbs.
  widen(record.treeReflectionBox, 0.03f);
  widen(record.eavesReflectionBox, 0.03f);
  return record;
}

}  // namespace lum
