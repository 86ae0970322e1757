#pragma once
// The 1906 arrival's crowd: 89 people in eight rows ahead of the viewer, each drawn once from a hash of the
// person's number (the same crowd on every run, with no seed), and the crowd-wide listening state that turns
// each row's band group into arms raised and hats lifted.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

struct ArrivalPlacedShape;

struct ArrivalFigure {
  float x = 0;
  float z = 0;
  float height = 1.7f;
  float turn = 0;
  float girth = 1;
  float headTurn = 0;
  float headTilt = 0;
  std::int32_t row = 0;
  std::int32_t hatKind = 0;  // 0 cap, 1 curled brim, 2 wide brim, 3 hair (women), 4 nothing over the head
  std::int32_t headVariant = 0;
  std::int32_t bodyShade = 0;
  std::int32_t secondShade = 0;
  std::int32_t hatShade = 0;
  std::int32_t headShade = 12;
  std::int32_t tone = 0;
  std::uint8_t woman = 0;
  std::uint8_t ownSleeves = 0;
  std::uint8_t leftArm = 0;
  float lean = 0;
  float sway = 0;
  float eagerness = 0.5f;
  float phase = 0;
  float lift = 0;
  std::uint8_t raised = 0;
  double raisedAt = -1e9;
  float raisePeak = 0;
};

struct ArrivalCrowd {
  static constexpr int kSlots = 96;
  static constexpr int kGroups = 8;

  std::array<ArrivalFigure, kSlots> figures{};
  std::int32_t count = 0;
  std::array<float, kGroups> level{};
  std::array<float, kGroups> peak{};
  std::uint64_t raisesBegun = 0;

  // Fills the table afresh; answers the number of people placed.
  int fill();
  static float unit(std::uint32_t code, std::uint32_t stream);

  // One frame's hearing: each row's drive from its band group, then every person's raise.
  void listen(std::span<const float> bands, double beats, double dt);
  // Every person's placed shapes at the beat count, into `out` (emptied first).
  void pose(double beats, const std::array<std::uint32_t, 12>& shapeNumbers,
            std::vector<ArrivalPlacedShape>& out) const;
};

}  // namespace lum
