#pragma once
// The Passion place's sticks as bodies of a flat, gravity-free physics world: built for a picture aspect, pushed
// by the three thrusters on each new beat, governed, stepped, flexed, wrapped round their room and measured.
// The world's own integration moves them; everything around it is the arithmetic of SticksArithmetic.
#include <array>
#include <cstdint>
#include <span>

#include "physics/PhysicsWorld.h"
#include "places/vol2/SticksArithmetic.h"
#include "places/vol2/SticksMeasures.h"
#include "places/vol2/SticksStrokes.h"

namespace lum {

struct Stick {
  std::uint32_t body = 0;  // 0: the world refused it
  std::int32_t room = 0;
  StickBends bends;
};

// What a frame tells the sticks.
struct SticksBeat {
  SticksSignals signals;
  double beats = 0;
  float t = 0;  // 0 while paused
  bool paused = false;
};

class SticksMotion {
 public:
  // The world must outlive the sticks' use of it; the sticks' bodies end with it.
  explicit SticksMotion(PhysicsWorld& world) : world_(world) {}

  // Whether the picture's aspect moved far enough from the one the sticks were built for to build them again.
  bool needsBuild(float aspect) const;
  // Removes the old sticks and places 24 new ones for the aspect, the same places for the same seed and aspect.
  void build(float aspect, std::uint32_t seed);
  // One frame: the tops, a push on a new beat, the governor, the world's step, the bends, the wrap, the measures.
  void step(const SticksBeat& beat, const SticksTunables& tunables);
  // The sticks as the drawing reads them; a stick the world no longer knows is not known.
  void view(std::span<StickView> views) const;

  int count() const { return count_; }
  float roomWidth() const { return roomWidth_; }
  const Stick& stick(int index) const { return sticks_[std::size_t(index)]; }
  const SticksTops& tops() const { return tops_; }
  std::uint64_t pushes() const { return pushes_; }
  std::uint64_t governed() const { return governed_; }
  float fastest() const { return fastest_; }
  float kept() const { return kept_; }
  float totalSeconds() const { return totalSeconds_; }
  const ThrustTotals& thrustTotals() const { return thrusts_; }
  std::span<const StickMeasures> measures() const { return {measures_.data(), std::size_t(count_)}; }

 private:
  void push(const SticksBeat& beat, const SticksTunables& tunables);
  void pushStick(int index, const SticksBeat& beat, const SticksTunables& tunables);
  void govern(const SticksTunables& tunables, float t);
  void wrap();
  void measure(float t);

  PhysicsWorld& world_;
  std::array<Stick, kStickSlots> sticks_{};
  int count_ = 0;
  float builtAspect_ = 0;
  float roomWidth_ = 10;
  double lastBeat_ = 0;
  SticksTops tops_;
  std::uint64_t pushes_ = 0;
  std::uint64_t governed_ = 0;
  float fastest_ = 0;
  float kept_ = 0;
  float totalSeconds_ = 0;
  ThrustTotals thrusts_;
  std::array<StickMeasures, kStickSlots> measures_{};
};

}  // namespace lum
