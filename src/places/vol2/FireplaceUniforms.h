#pragma once
// The one block of constants every Fireplace kernel reads (1,264 bytes): the camera, the trace size and this
// sample's jitter, the room's four rectangle lights, the fire's state, where the opening, television and prints
// are, and the 24 flames the flame kernel turns into its volume grid. Also the processor-side rules that fill
// it: the light table, the flames, the camera's aim and the trace's size.
#include <array>
#include <cstdint>

#include "places/vol2/FireplaceRoom.h"
#include "render/Geometry.h"

namespace lum {

struct FireplaceLight {
  std::array<float, 4> centre{}, halfU{}, halfV{}, radiance{};
};
static_assert(sizeof(FireplaceLight) == 64);

struct FireplaceFlame {
  float x = 0, top = 0, z = 0, radius = 0, strength = 0;
  std::array<float, 2> colour{};
  float zero = 0;
};
static_assert(sizeof(FireplaceFlame) == 32);

struct FireplaceUniforms {
  std::array<float, 3> eye{};
  float tanHalfHeight = 0;
  std::array<float, 3> forward{};
  float aspect = 0;
  std::array<float, 3> right{};
  float zero0 = 0;
  std::array<float, 3> up{};
  float zero1 = 0;
  std::array<float, 2> traceSize{}, traceInverse{}, jitter{};
  float sampleIndex = 0;
  float termsOff = 0;
  float one = 0, four = 0;
  float lightCount = 0;
  float lightMapReady = 0;
  float valve = 0, air = 0;
  float flameCount = 0;
  float clock = 0;
  std::array<float, 3> flameBoxMin{};
  float flash = 0;
  std::array<float, 3> flameBoxMax{};
  float zero2 = 0;
  float openingHalfWidth = 0, openingBottom = 0, openingTop = 0, wallZ = 0;
  float televisionHalfWidth = 0, televisionBottom = 0, televisionTop = 0, televisionZ = 0;
  std::array<float, 4> televisionWindow{};
  float printsCentreX = 0, printsCentreY = 0, printsHalfSize = 0, zero3 = 0;
  float printFade = 0;
  std::array<float, 3> printAspects{};
  std::array<FireplaceLight, 4> lights{};
  std::array<FireplaceFlame, 24> flames{};
};
static_assert(sizeof(FireplaceUniforms) == 1264);
static_assert(offsetof(FireplaceUniforms, televisionWindow) == 192);
static_assert(offsetof(FireplaceUniforms, lights) == 240);
static_assert(offsetof(FireplaceUniforms, flames) == 496);

// The four lights (three ceiling panels and a lamp by the left wall) for a room; answers their count.
std::uint32_t fireplaceLights(const FireplaceLayout& layout, std::array<FireplaceLight, 4>& lights);

// What the flames follow: the fire's valve and air, the low bands, the flames' clock and the kick's flash.
struct FireState {
  float valve = 0;
  float air = 0.5f;
  float low = 0;
  float clock = 0;
  float flash = 0;
};

// Writes the fire's fields (offsets 112 to 220) and the 24 flames standing in a row across the burner.
void placeFlames(const FireState& fire, const FireplaceLayout& layout, FireplaceUniforms& uniforms);

// Points the camera at the fire wall from `eye`, its aim lifting or lowering the point looked at.
void aimCamera(const std::array<float, 3>& eye, float aim, FireplaceUniforms& uniforms);

// The size traced for a drawable: its shape kept, never more than about a million pixels, or on a device that
// draws with the processor a sixteenth of 1280 by 720 (320 by 180), which its converging picture smooths.
PixelSize fireplaceTraceSize(std::uint32_t width, std::uint32_t height, bool processor = false);

// This sample's offset inside the pixel: the Halton point n + 1 in bases 2 and 3, less a half.
std::array<float, 2> sampleJitter(std::uint32_t samples);

}  // namespace lum
