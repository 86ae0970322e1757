/*
 * Derives the talking animals' layout, seeded choices and drawing block. splitFiveBands reduces
 * the band levels to five means and tilts on a logarithmic frequency scale. make draws the seeded
 * choices in a fixed order from one linear congruential generator and then lays out the fence for
 * 16:9. layout sets each animal's size, head height and place from the aspect. fillUniforms writes
 * the shared scenery values and then 20 floats for each animal.
 */
#include "places/vol7/TalkingAnimalsState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// The generator of the seeded choices: a linear congruential step, 24 bits of it as a unit.
struct Draws {
  std::uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state are scaled by 2^-24, giving [0, 1) in steps of 2^-24.
    return static_cast<float>(state >> 8) * 0x1.0p-24f;
  }
  // A choice among `count`, never `count` itself.
  int among(int count) { return std::min(static_cast<int>(std::floor(static_cast<float>(count) * next())), count - 1); }
};

// Shuffles the first `count` entries from the top with one draw each.
void shuffleFromTop(AnimalInts& order, int count, Draws& draws) {
  // Walks down from the top, swapping each entry with one at or below it. Count 4 uses 3 draws and
  // count 5 uses 4.
  for (int top = count - 1; top >= 1; --top) std::swap(order[top], order[draws.among(top + 1)]);
}

// Each animal's piece in each of the five outfits (rows: outfits; columns: animals).
constexpr std::int32_t kOutfitPieces[5][kTalkingAnimals] = {
    {0, 0, 0, 0, 0}, {2, 1, 1, 0, 2}, {3, 0, 2, 3, 1}, {3, 3, 3, 3, 3}, {1, 2, 0, 1, 3}};

}  // namespace

void splitFiveBands(std::span<const float> bands, AnimalFloats& level, AnimalFloats& tilt) {
  level.fill(0);
  tilt.fill(0.5f);
  const std::size_t n = bands.size();
  if (n == 0) return;
  constexpr double edges[6] = {30, 150, 500, 1500, 4500, 16000};
  const auto edge = [&](double f) {
    // Edge of f is round(log(f/30) / log(16000/30) * n). For n = 64 the bands are [0,16), [16,29),
    // [29,40), [40,51) and [51,64).
    return static_cast<std::size_t>(std::lround(std::max(0.0, std::log(f / 30) / std::log(16000.0 / 30)) * double(n)));
  };
  for (int i = 0; i < kTalkingAnimals; ++i) {
    const std::size_t from = edge(edges[i]);
    const std::size_t lo = std::min(from, n);
    // Each band covers at least two entries where n allows, so narrow bands may overlap. For n = 4
    // the third band [2,2) widens to [2,4).
    const std::size_t hi = std::min(std::max(std::min(edge(edges[i + 1]), n), lo + 2), n);
    // A band starting at or past the end keeps level 0 and tilt 0.5. For n = 1 this happens to the
    // fifth band.
    if (hi <= from) continue;
    const std::size_t mid = lo + (hi - lo) / 2;
    double lower = 0, upper = 0;
    for (std::size_t j = lo; j < hi; ++j) {
      const double v = std::isfinite(bands[j]) ? std::max(0.0f, bands[j]) : 0.0;
      (j < mid ? lower : upper) += v;
    }
    level[i] = static_cast<float>((lower + upper) / double(hi - lo));
    // A band with no energy keeps its tilt at 0.5 rather than dividing by zero.
    if (lower + upper > 1e-9) tilt[i] = static_cast<float>(upper / (lower + upper));
  }
}

TalkingAnimalsState TalkingAnimalsState::make(std::uint32_t seed) {
  TalkingAnimalsState state;
  // Seed 0 keeps the default places, outfit and phases. Otherwise the draws come in a fixed order,
  // so moving one changes every later choice.
  if (seed != 0) {
    Draws draws{(seed * 0x9E3779B1u) ^ 0x46454E43u};
    shuffleFromTop(state.place, 4, draws);
    state.fromPlace = state.place;
    state.swapParity = draws.among(3);
    shuffleFromTop(state.outfitOrder, 5, draws);
    // The first entry of the shuffled order is the starting outfit.
    state.outfit = state.outfitOrder[0];
    state.twirlCount = state.twirlShown = draws.among(3);
    state.wanderPos = draws.next() * (state.aspect + 0.6f);
    state.wanderPhase = kTurn * draws.next();
    state.flyX = draws.next() - 0.5f;
    state.flyY = 0.7f + 0.2f * draws.next();
    state.flyWing = kTurn * draws.next();
    state.birdPath = kTurn * draws.next();
    for (float& offset : state.birdOffset) offset = kTurn * draws.next();
    state.birdWing = kTurn * draws.next();
  }
  state.layout(16.0f / 9.0f);
  state.loopTarget(state.birdX, state.birdY);
  return state;
}

void TalkingAnimalsState::layout(float wanted) {
  aspect = std::isfinite(wanted) && wanted > 0 ? wanted : 16.0f / 9.0f;
  // For 16:9, c ≈ 1.111 and b = min(0.336, 0.322) = 0.322, so the places are about -0.644, -0.322,
  // 0.040, 0.322 and 0.644.
  const float c = std::clamp(aspect / 1.6f, 0.3f, 1.15f);
  const float b = std::min((aspect - 0.1f) / 5, 0.29f * c);
  constexpr float sizes[kTalkingAnimals] = {0.136f, 0.127f, 0.123f, 0.129f, 0.1f};
  constexpr float heads[kTalkingAnimals] = {1.1f, 1.0f, 1.4f, 0.98f, 2.15f};
  const float places[kTalkingAnimals] = {-2 * b, -b, 0.123f * b, b, 2 * b};
  for (int i = 0; i < kTalkingAnimals; ++i) {
    scale[i] = sizes[i] * c;
    headY[i] = 0.36f + heads[i] * scale[i];
    placeX[i] = places[i];
  }
  // Only when no change of places is under way do the animals snap to their places and lose their
  // hop. Otherwise animalX is left as it is.
  if (swapProgress >= 1) {
    for (int i = 0; i < kTalkingAnimals; ++i) {
      animalX[i] = placeX[place[i]];
      changeHop[i] = 0;
    }
  }
}

void TalkingAnimalsState::fillUniforms(std::span<float, kBlockFloats> block) const {
  // Floats 0 and 1 belong to the caller; everything from index 2 is cleared, so floats 11 and each
  // animal's float 19 stay 0.
  std::fill(block.begin() + 2, block.end(), 0.0f);
  const float L = loudness;
  const float S = sleep;
  block[2] = aspect;
  block[3] = wanderPhase;
  block[4] = wanderPos;
  // Only twirlShown's position within a cycle of three is passed on.
  block[5] = static_cast<float>(std::fmod(twirlShown, 3.0));
  block[6] = 0.32f * smoothLevel[4] + 0.1f * L;
  block[7] = swingPhase;
  block[8] = 0.22f * smoothLevel[2];
  block[9] = 0.36f;
  block[10] = 0.4f * scale[4] * (1 + 0.06f * L * singing[4]);
  block[12] = flyX;
  block[13] = flyY;
  block[14] = 0.75f + (0.5f + 0.5f * std::sin(flyWing) - 0.75f) * flyFlap;
  block[15] = flyTilt;
  block[16] = birdX;
  block[17] = birdY + birdBob;
  block[18] = 0.75f + (0.5f + 0.5f * std::sin(birdWing) - 0.75f) * birdFlap;
  block[19] = birdTilt;
  const float swayPhase = static_cast<float>(std::numbers::pi * beatPhase);
  for (int i = 0; i < kTalkingAnimals; ++i) {
    // Animal i fills floats 20 + 20i to 39 + 20i, so the five animals end exactly at index 119,
    // the block's last float.
    const std::span<float> a = block.subspan(20 + 20 * static_cast<std::size_t>(i), 20);
    const float s = scale[i];
    const float X = spotlight[i];
    const float k = singing[i];
    a[0] = animalX[i];
    a[1] = headY[i] + changeHop[i] - 0.012f * jaw[i] - 1.75f * X * s - 0.012f * S;
    a[2] = s * (1 + 0.06f * L * k);
    a[3] = bend[i] + (0.03f + 0.11f * k) * L * std::sin(swayPhase + 0.55f * static_cast<float>(i)) +
           (i % 2 == 0 ? 0.12f : -0.12f) * S;
    a[4] = mouth[i];
    a[5] = mouthShape[i];
    a[6] = jaw[i];
    a[7] = 0.01f * jaw[i] + 0.6f * 1.75f * X * s;
    a[8] = lookX[i];
    a[9] = brow[i];
    // The eyes close as far as the stronger of the blink and the sleep, kept within 0..1.
    a[10] = std::clamp(std::max({blink[i], 0.0f, S}), 0.0f, 1.0f);
    a[11] = perk[i];
    a[12] = 0.45f * swayA[i] - 0.22f * duck[i];
    a[13] = 0.45f * swayB[i] - 0.22f * duck[i];
    a[14] = liveliness[i];
    a[15] = std::clamp(2 * (mouth[i] - 0.4f), 0.0f, 1.0f);
    a[16] = static_cast<float>(kOutfitPieces[std::clamp(outfit, 0, 4)][i]);
    a[17] = X;
    a[18] = S;
  }
}

}  // namespace lum
