#pragma once
// The bead maze's beads moving along their wires. A wire's beads rest packed against one end; a travel slides
// them, the bead nearest the far end first, to the other end at the pace of the wire's band, and the wire's
// direction flag flips so that the next travel brings them back. Each bead follows its sliding target on a
// spring, feels the slope of its wire, stops at the wire's ends and against its neighbours, squashes when it
// hits something and spins as it rolls. At most two wires travel at once.
#include <array>
#include <cstdint>
#include <optional>

#include "places/vol7/BeadMazeEar.h"
#include "places/vol7/BeadMazeGeometry.h"

namespace lum {

struct BeadState {
  double s = 0;  // along the wire from its first point
  double v = 0;
  double squash = 0;  // positive flattens the bead along the wire
  double squashSpeed = 0;
  double spin = 0;
};

using BeadWires = std::array<BeadWire, kBeadWires>;

struct BeadMazeMotion {
  static constexpr double kMaxWait = 1000000;

  std::array<BeadState, kBeads> beads{};
  bool placed = false;
  std::array<bool, kBeadWires> travelling{};
  std::array<double, kBeadWires> progress{};
  std::array<double, kBeadWires> wait{};
  double spacing = 0;

  void place(const BeadWires& wires, const std::array<bool, kBeadWires>& reversed);
  // Starts travels on the ear's wires (flipping their direction flags and clearing their strikes).
  void step(const BeadWires& wires, BeadMazeEar& ear, double dt);
  void startTravels(const BeadWires& wires, BeadMazeEar& ear);
  std::optional<std::uint32_t> longestWaiting(const BeadMazeEar& ear) const;
  std::optional<std::uint32_t> eagerWire(const BeadMazeEar& ear, bool noneTravelling,
                                         std::optional<std::uint32_t> best) const;

  // Where bead b rests on a wire of `length` packed at the end its flag says.
  static double restingPlace(std::uint32_t b, double length, bool reversed);
  // How far a travel carries the beads of wire i.
  static double travelDistance(const BeadWire& wire, std::uint32_t i);
  // The sub-steps a frame of dt is cut into (dt already capped at 0.1).
  static std::uint32_t subSteps(double dtc);
  // One pass of wire i's stops and neighbours: beads pushed back inside and apart, squashed by the blow.
  void settleContacts(const BeadWire& wire, std::uint32_t i);

 private:
  bool eligible(const BeadMazeEar& ear, std::uint32_t i) const;
  void startTravel(BeadMazeEar& ear, std::uint32_t i);
  void kickBeads(const BeadMazeEar& ear);
  void moveWire(const BeadWire& wire, const BeadMazeEar& ear, std::uint32_t i, double h);
  void shareSpeeds(const BeadWire& wire, std::uint32_t i);
};

}  // namespace lum
