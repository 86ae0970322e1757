#pragma once
// The orchard on the processor: six grown apple-tree kinds planted across a grid of cells, the weather that the
// music makes, apples that fall on kicks and leaves that the wind tears, and the data the graphics read each
// frame (the planted trees' instances, the loose things' records, the view block and the branch sway table).
// It is built once with a seed and stepped once a frame; the tree kinds are the same for every seed, which moves
// only the weather's and the loose things' draws.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "places/vol8/OrchardAnimals.h"
#include "places/vol8/OrchardLayout.h"
#include "places/vol8/OrchardLoose.h"
#include "places/vol8/OrchardPlanting.h"
#include "places/vol8/OrchardTree.h"
#include "places/vol8/OrchardWeather.h"

namespace lum {

struct Hearing;
struct StatLine;

// What the orchard takes from one frame's hearing.
struct OrchardHeard {
  std::span<const float> samples;
  std::span<const float> bands;
  bool kick = false;
  std::int32_t section = 0;  // 1 louder, 2 quieter, 3 back after silence, 4 a long stretch reached a bar
  double dt = 0;
  bool paused = false;
  float aspect = 0;
  std::uint32_t height = 0;
  double beats = 0;
  bool snare = false;
  bool hat = false;
  bool onset = false;
  bool melodyVoiced = false;
  float melodyNote = 0;

  static OrchardHeard compose(const Hearing& hearing);
};

struct OrchardPerch {
  orchard::Point position;
  float size = 0;  // 0 when there is no perch
};

// The view block: the eye, the sun's direction and shadow box, and the wind, as 17 rows of four floats.
struct OrchardSceneBlock {
  std::array<float, 68> values{};
};
static_assert(sizeof(OrchardSceneBlock) == 272);

class OrchardWorld {
 public:
  static constexpr std::size_t kKinds = 6;
  static constexpr std::size_t kFallenSlots = 160;
  static constexpr std::size_t kTornSlots = 96;

  void build(std::uint32_t seed);
  void step(const OrchardHeard& heard);
  void refresh();

  void dropApple();
  void tearLeaves(double previousFront, double dt);
  OrchardPerch perchAt(int column, int row, int spot) const;
  // After `dropped` fell: one apple of the tree grows back once more than 40% of its first 48 are down.
  static void regrowApple(std::uint64_t& mask, int dropped, std::size_t appleCount);

  // The orchard's thirteen statistics, in their fixed order.
  void appendStatistics(std::vector<StatLine>& lines) const;

  std::uint64_t& fallenMask(int column, int row);
  std::uint64_t fallenMask(int column, int row) const;

  std::vector<OrchardTree> trees;  // the six kinds; empty until the first build
  OrchardLayout layout;
  std::int32_t coarser = 0;  // the layout's levels taken down, for a device that draws with the processor
  std::vector<OrchardTreeInstance> instances;  // one per layout spot
  std::array<OrchardBandEnvelope, 8> bandEnvelopes{};
  std::array<OrchardBandSway, 8> bandSways{};
  OrchardWind wind;
  std::array<OrchardFallenApple, kFallenSlots> fallenApples{};
  std::array<OrchardTornLeaf, kTornSlots> tornLeaves{};
  std::array<OrchardLooseRecord, kFallenSlots> appleInstances{};
  std::array<OrchardLooseRecord, kTornSlots> leafInstances{};
  std::array<std::array<std::uint64_t, 32>, 24> fallenMasks{};  // [row + 12][column]: bit i, apple i has fallen
  OrchardSceneBlock sceneBlock;
  // The scene block for a picture drawn `pictureHeight` pixels high: the block carries the hearing's height, where a
  // device that draws with the processor draws a smaller picture and stretches it, and a leaf or twig set out to a
  // pixel's width must be set out to a pixel of the picture drawn.
  OrchardSceneBlock sceneBlockFor(std::uint32_t pictureHeight) const;
  std::vector<OrchardSwayEntry> swayTable;  // every branch record of the six kinds, kinds in order
  OrchardAnimals animals;
  std::array<std::uint64_t, kKinds> swayStart{};
  std::uint32_t seed = 0;
  std::uint64_t applesFallen = 0;
  std::uint64_t leavesTorn = 0;
  double tearCredit = 0;
  float aspect = 1.6f;
  std::uint32_t height = 1;
  // The loudness and silence the last step heard.
  float loudness = 0;
  bool silent = true;

 private:
  void growKinds();
  void hearSound(std::span<const float> samples);
  void stepAnimals(const OrchardHeard& heard, double dt);
  void fillSwayEntries(std::size_t kind, std::vector<OrchardSwayEntry>& into) const;
  void writeSceneBlock();

  // The sway entries of one kind made afresh for a drop, kept to spare an allocation each time.
  std::vector<OrchardSwayEntry> dropSway_;
};

}  // namespace lum
