#pragma once
// The plain records a cloth is made and stepped with, and those its callers hand it each frame.
#include <array>
#include <cstdint>

namespace lum {

// What the solver is told about the cloth's stuff; the defaults are the clothesline's.
struct ClothSettings {
  float stretchCompliance = 0.0f;
  float shearCompliance = 0.0001f;
  float bendCompliance = 0.004f;
  float damping = 0.35f;    // a second
  float tuningA = 3.6f;     // how hard the wind presses on the cloth's face
  float tuningB = 0.3f;     // how hard the air drags the cloth along
  float thickness = 0.005f;
  float tuningC = 0.3f;     // how far a gust reaches, in metres
  float tuningD = 0.2f;     // friction on a collider, 0 to 1
  float tuningE = 0.02f;    // how far a tether may stretch past its rest length, as a share of it
};

// A painting's curtain: heavier damping, softer bends, tethers held at their length.
inline constexpr ClothSettings kCurtainCloth{0.0f, 0.0001f, 0.002f, 1.0f, 3.0f, 0.4f, 0.004f, 0.3f, 0.2f, 0.0f};

struct ClothStepSettings {
  std::uint32_t substeps = 8;      // 0 counts as 1
  std::uint32_t iterations = 1;    // 0 counts as 1
  bool bending = true;
  bool selfCollision = false;
  bool longRange = true;
  std::uint32_t level = 0;         // past the coarsest means the coarsest
  std::uint32_t collideEvery = 1;  // 0 counts as 1
};

// A velocity given to the particles within `radius` of `centre`.
struct ClothPush {
  std::array<float, 3> centre{};
  float radius = 0.0f;
  std::array<float, 3> push{};
};

// A shape the cloth stays out of: its kind and that kind's data, handed to the collide kernel as they are.
// Kind 3 is a plane: its unit normal at bytes 16 to 27 of the record and its offset at byte 32.
struct ClothCollider {
  std::uint32_t kind = 0;
  std::array<std::uint8_t, 108> data{};
};
static_assert(sizeof(ClothCollider) == 112);

inline constexpr std::uint32_t kClothPlaneCollider = 3;

// A plane collider whose side along `normal` the cloth keeps to.
ClothCollider clothPlane(const std::array<float, 3>& normal, float offset);

// A particle led by hand: where it is at the frame's start and how far it moves over the frame.
struct ClothAttachment {
  std::uint32_t particle = 0;
  std::array<float, 3> target{};
  std::array<float, 3> targetMotion{};
};

}  // namespace lum
