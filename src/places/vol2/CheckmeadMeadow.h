#pragma once
// The meadow's shared world: the block every meadow shader reads, the ground tiles the meadow kernel meshes,
// the colour chart its flowers wear, and the CPU's copies of the hashes, the noise and the flower placement the
// kernel uses, so that a butterfly lands on a flower exactly where the GPU draws it.
#include <array>
#include <cstdint>

namespace lum {

// 688 bytes of little-endian floats at offsets fixed with the shaders (checkmeadBlock.glsl).
struct CheckmeadUniforms {
  float viewProjection[16];          // 0: P × V, column-major
  float previousViewProjection[16];  // 64
  float eye[3];                      // 128
  float nearPlane;                   // 140
  float previousEye[3];              // 144
  float unused156;
  float right[3];                    // 160
  float spread;                      // 172: tangent of half the view times the aspect
  float cameraUp[3];                 // 176
  float halfViewTangent;             // 188
  float forward[3];                  // 192
  float unused204;
  float jitter[2];                   // 208
  float tracedSize[2];               // 216
  float time;                        // 224
  float previousTime;                // 228
  float gust;                        // 232
  float steady;                      // 236
  float wind[2];                     // 240: cos, sin of the wind's angle
  float gustSpeed;                   // 248
  float unused252;
  float sun[3];                      // 256
  float sunStrength;                 // 268
  float chartMean[3];                // 272
  float unused284;
  float reach;                       // 288
  float detailFalloff;               // 292
  float flatGround;                  // 296
  float unused300;
  float chart[24][4];                // 304: linear r, g, b, 0
};
static_assert(sizeof(CheckmeadUniforms) == 688);

// One visible square metre of ground, nearest first: its corner and its near and far distance from the eye.
struct CheckmeadTile {
  float x = 0;
  float z = 0;
  float nearDistance = 0;
  float farDistance = 0;
};
static_assert(sizeof(CheckmeadTile) == 16);

struct CheckmeadChartPatch {
  const char* name;
  std::uint8_t r, g, b;
};

// The 24 patches of the colour chart in its printed order.
const std::array<CheckmeadChartPatch, 24>& checkmeadColourChart();

struct CheckmeadFlowerHead {
  float position[3] = {0, 0, 0};
  float facing[3] = {0, 0, 0};  // unit, or zero
};

// Four-letter tags of the meadow's hash family, first letter in the top byte.
constexpr std::uint32_t kCheckmeadFlowerTag = 0x464C5752;     // FLWR
constexpr std::uint32_t kCheckmeadClumpTag = 0x434C4D50;      // CLMP
constexpr std::uint32_t kCheckmeadButterflyTag = 0x42464C59;  // BFLY

// 0 below zero and for what is not a finite number; 1 from 1 up.
float srgbToLinear(float x);

std::uint32_t checkmeadMix(std::uint32_t x);
std::uint32_t checkmeadPre(std::uint32_t x);
std::uint32_t checkmeadLowbias(std::uint32_t x);
std::uint32_t checkmeadKey(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t tag);
// In [0, 1).
float checkmeadUnit(std::uint32_t key, std::uint32_t k);
// Value noise on the integer lattice, in [0, 1).
float checkmeadValueNoise(float x, float y, float z);
// The metres over which one detail level gives way to the next, on a graphics card and on a device that draws
// with the processor: there the traced picture has a third of the pixels across, so a flower drawn whole
// covers a third as many of them, and the whole flowers end correspondingly nearer.
inline constexpr float kCheckmeadDetailFalloff = 8.0f;
inline constexpr float kCheckmeadProcessorFalloff = 4.0f;
// Detail level of a distance: with the falloff f, 0 nearer than 3f/8 m, 1 at 10.5f/8 m, 2 from 18f/8 m (3 m,
// 10.5 m and 18 m at the usual 8 m). The meadow kernel's and the meadow shader's levels are the same function.
float checkmeadLevel(float distance, float falloff = kCheckmeadDetailFalloff);

// Slot 0..63 of cell (a, b): where its flower's head is at time t and which way it faces.
CheckmeadFlowerHead checkmeadFlowerHead(std::int32_t a, std::int32_t b, std::uint32_t slot,
                                        const CheckmeadUniforms& block, float t);
bool checkmeadFlowerExists(std::int32_t a, std::int32_t b, std::uint32_t slot, const CheckmeadUniforms& block);

}  // namespace lum
