#pragma once
// The closed-form path of one drop of the Falls: it leaves the lip at a speed, falls freely, turns through a
// circular bend onto the floor and runs out across it, slowing. The falls' own sizes (how many ranks of drops
// exist and how long a drop lives) come from the same path. y is up, the lip runs along x, the water goes to +z.
#include <cstdint>

namespace lum {

// Position x, y, z; a zero; velocity y and z (the path never moves along x).
struct FallsPathPoint {
  float x = 0;
  float y = 0;
  float z = 0;
  float zero = 0;
  float vy = 0;
  float vz = 0;
};

// Where a drop that left `lip` `age` seconds ago at `speed` is now, and how fast it moves.
FallsPathPoint fallsPath(const float lip[3], float speed, float age, float gravity, float turn, float keep,
                         float jet);

// The bend onto the floor of water leaving a lip of height `lipY` at `speed`.
struct FallsBend {
  float height = 0;     // R: the bend starts this far above the floor
  float fallTime = 0;   // T: seconds of free fall down to the bend
  float impactSpeed = 0;
  float angle = 0;      // θ: how steeply the water meets the bend
  float radius = 0;     // B
  float runSpeed = 0;   // V2: speed after the bend
  float endZ = 0;       // zb, from the lip's z
  float duration = 0;   // Tb
};

FallsBend fallsBend(float lipY, float speed, float gravity, float turn, float keep);

// What the Falls derives when it is made from its settings (gravity 9.81).
struct FallsSettings {
  float height = 8;
  float speed = 2.2f;
  float halfWidth = 3;
  float turn = 0.35f;
  float keep = 0.55f;
  float jet = 9;
  float run = 14;
};

struct FallsLayout {
  float columnSpacing = 0;  // metres between neighbouring columns
  float rankInterval = 0;   // seconds between ranks, so that ranks leave one column spacing apart
  float neededLife = 0;     // seconds a drop needs to run `run` metres
  std::uint32_t ranks = 2;
  float life = 0;           // ranks × rank interval
  float bendEndZ = 0;
  float runSpeed = 0;
};

inline constexpr float kFallsGravity = 9.81f;

// `namedRanks` is the user's rank count, or 0 to derive it.
FallsLayout fallsLayout(const FallsSettings& settings, std::uint32_t columns, std::uint32_t namedRanks);

}  // namespace lum
