/*
 * Runs the orchard once per frame. build grows the six tree kinds once and resets the animals.
 * step turns the frame's hearing into loudness, band envelopes, wind and sways, then drops apples,
 * tears leaves, refreshes the graphics data, and finally moves the animals. refresh rebuilds the
 * layout when the aspect changes, along with the tree instances, the loose records, the scene
 * block and the sway table. The animals perch through perchAt, which reads the sway table and
 * fallen masks that refresh has just written.
 */
#include "places/vol8/OrchardWorld.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardCells.h"

namespace lum {
namespace {

// Kind k is grown from kFirstKindSeed + 7919 × k, which does not depend on the world's seed.
constexpr std::uint32_t kFirstKindSeed = 0xA991E000u;
constexpr std::uint32_t kKindSeedStep = 7919u;

// How much of its grown sway each level of wood keeps: the trunk stands, the finest twigs move freely.
constexpr std::array<float, 5> kSwayByLevel = {0.0f, 0.25f, 0.55f, 0.85f, 1.0f};

// Where the picture's height in pixels lies in the scene block: the fourth value of its row 2.
constexpr std::size_t kHeightValue = 2 * 4 + 3;

float finiteFloat(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

void putRow(std::array<float, 68>& values, std::size_t row, orchard::Point p, float fourth) {
  values[row * 4] = p.x;
  values[row * 4 + 1] = p.y;
  values[row * 4 + 2] = p.z;
  values[row * 4 + 3] = fourth;
}

}  // namespace

void OrchardWorld::build(std::uint32_t newSeed) {
  seed = newSeed;
  animals.reset(orchard::lowbias32(newSeed + 57061u));
  // Kinds are grown only on the first build. Later builds reuse them.
  if (trees.empty()) growKinds();
  refresh();
}

void OrchardWorld::growKinds() {
  trees.resize(kKinds);
  std::size_t mostBranches = 0;
  for (std::size_t k = 0; k < kKinds; ++k) {
    OrchardTree::grow(trees[k], kFirstKindSeed + kKindSeedStep * static_cast<std::uint32_t>(k), OrchardTreeShape{});
    for (OrchardBranch& branch : trees[k].branches) {
      // Depth is stored as a float, so it is rounded to the nearest level and clamped to 0 to 4.
      const int level = std::clamp(static_cast<int>(branch.depth + 0.5f), 0, 4);
      branch.swayAmplitude *= kSwayByLevel[static_cast<std::size_t>(level)];
    }
    mostBranches = std::max(mostBranches, trees[k].branches.size());
  }
  // Reserving room for the largest kind's branches means filling dropSway_ for any kind never
  // reallocates.
  dropSway_.reserve(mostBranches);
}

std::uint64_t& OrchardWorld::fallenMask(int column, int row) {
  // The row must lie in the grid: rows start at orchard::kFirstRow.
  return fallenMasks[static_cast<std::size_t>(row - orchard::kFirstRow)][static_cast<std::size_t>(column)];
}

std::uint64_t OrchardWorld::fallenMask(int column, int row) const {
  return fallenMasks[static_cast<std::size_t>(row - orchard::kFirstRow)][static_cast<std::size_t>(column)];
}

void OrchardWorld::hearSound(std::span<const float> samples) {
  float largest = 0;
  double squares = 0;
  for (float sample : samples) {
    if (std::isfinite(sample)) largest = std::max(largest, std::fabs(sample));
    squares += static_cast<double>(sample) * static_cast<double>(sample);
  }
  // A non-finite sample is left out of the peak but still enters the squares, which then become
  // non-finite and give a loudness of 0.
  silent = samples.empty() || largest < 0.001f;
  if (silent || !std::isfinite(squares)) {
    loudness = 0;
    return;
  }
  // Loudness is three times the RMS, capped at 1. For example, an RMS of 0.2 gives 0.6.
  loudness = static_cast<float>(std::min(1.0, 3 * std::sqrt(squares / static_cast<double>(samples.size()))));
}

void OrchardWorld::step(const OrchardHeard& heard) {
  // A bad or zero aspect keeps the last good one, and a height of 0 is treated as 1.
  if (heard.aspect > 0 && std::isfinite(heard.aspect)) aspect = heard.aspect;
  height = heard.height == 0 ? 1 : heard.height;
  if (heard.paused) {
    // While paused, the weather and loose things stay frozen, but the graphics data are still
    // rebuilt for the current aspect.
    refresh();
    return;
  }
  // The step is capped at 0.1 s so a long frame cannot throw the springs far.
  const double dt = std::isfinite(heard.dt) ? std::clamp(heard.dt, 0.0, 0.1) : 0.0;
  hearSound(heard.samples);
  const std::array<double, 8> means = orchardBandGroups(heard.bands);
  for (std::size_t k = 0; k < bandEnvelopes.size(); ++k) bandEnvelopes[k].step(silent ? 0 : means[k], dt);

  // On a louder section, the front restarts at -100. Reporting the previous front as just behind
  // that lets tearLeaves treat the whole new front as having moved.
  const double previousFront = heard.section == 1 ? -100.001 : wind.front;
  const double bass = 0.6 * bandEnvelopes[0].norm + 0.4 * bandEnvelopes[1].norm;
  // While silent, the section is passed as 0, so no turn or swell begins.
  wind.step(bass, loudness, silent ? 0 : heard.section, silent, dt, seed);
  for (std::size_t k = 0; k < bandSways.size(); ++k) {
    bandSways[k].step(static_cast<int>(k), bandEnvelopes[k].norm, dt);
  }
  if (!silent) {
    // Two apples drop per kick and six on a louder section.
    const int drops = (heard.kick ? 2 : 0) + (heard.section == 1 ? 6 : 0);
    for (int i = 0; i < drops; ++i) dropApple();
  }
  for (OrchardFallenApple& apple : fallenApples) apple.step(dt);
  tearLeaves(previousFront, dt);
  for (OrchardTornLeaf& leaf : tornLeaves) leaf.step(wind, dt);
  refresh();
  // Animals step last so perchAt sees this frame's sway table and masks.
  stepAnimals(heard, dt);
}

void OrchardWorld::stepAnimals(const OrchardHeard& heard, double dt) {
  OrchardAnimalsHeard forAnimals;
  forAnimals.beats = heard.beats;
  forAnimals.dt = dt;
  forAnimals.silent = silent;
  forAnimals.snare = heard.snare;
  forAnimals.hat = heard.hat;
  forAnimals.onset = heard.onset;
  forAnimals.melodyVoiced = heard.melodyVoiced;
  forAnimals.melodyNote = heard.melodyNote;
  forAnimals.loudness = loudness;
  forAnimals.section = silent ? 0 : heard.section;
  animals.step(forAnimals, [this](std::int32_t column, std::int32_t row, std::int32_t spot) {
    return perchAt(column, row, spot);
  });
}

void OrchardWorld::fillSwayEntries(std::size_t kind, std::vector<OrchardSwayEntry>& into) const {
  const std::array<float, 16> phases = wind.phaseFloats();
  for (const OrchardBranch& branch : trees[kind].branches) into.push_back(orchard::swayEntry(branch, phases));
}

void OrchardWorld::refresh() {
  // The negated comparison also rebuilds the layout when the aspect is NaN.
  if (!(layout.aspect == aspect) || layout.coarser != coarser) layout = OrchardLayout(aspect, coarser);
  instances.resize(layout.spots.size());
  for (std::size_t i = 0; i < layout.spots.size(); ++i) {
    const OrchardTreeSpot& spot = layout.spots[i];
    instances[i] = orchard::treeInstance(spot.column, spot.row, wind, bandSways, fallenMask(spot.column, spot.row));
  }
  for (std::size_t i = 0; i < kFallenSlots; ++i) appleInstances[i] = fallenApples[i].record();
  for (std::size_t i = 0; i < kTornSlots; ++i) leafInstances[i] = tornLeaves[i].record();
  writeSceneBlock();
  swayTable.clear();
  for (std::size_t k = 0; k < trees.size(); ++k) {
    // Each kind's entries are appended in order. swayStart[k] records where kind k begins in
    // swayTable.
    swayStart[k] = swayTable.size();
    fillSwayEntries(k, swayTable);
  }
}

void OrchardWorld::writeSceneBlock() {
  std::array<float, 68>& v = sceneBlock.values;
  putRow(v, 0, OrchardEye::position, OrchardEye::tanY);
  putRow(v, 1, OrchardEye::forward, aspect);
  putRow(v, 2, OrchardEye::right, static_cast<float>(height));
  putRow(v, 3, OrchardEye::up, 0);
  // Row 4 holds the sun's fixed direction. Rows 9 to 12 hold the shadow box, with reciprocal
  // extents.
  putRow(v, 4, {0.56664437f, 0.1543801f, -0.80937076f, 0}, 0);
  const double direction = wind.direction();
  putRow(v, 5, {finiteFloat(std::cos(direction)), 0, finiteFloat(std::sin(direction)), 0}, finiteFloat(wind.strength));
  putRow(v, 6, {finiteFloat(wind.driftX), finiteFloat(wind.driftZ), finiteFloat(wind.slowDriftX), 0},
         finiteFloat(wind.slowDriftZ));
  putRow(v, 7, {finiteFloat(wind.farDriftX), finiteFloat(wind.farDriftZ), 0, 0}, 0);
  putRow(v, 8, {finiteFloat(wind.front), finiteFloat(wind.swell), 0, 0}, 0);
  putRow(v, 9, layout.sunRight, 1 / layout.sunExtent[0]);
  putRow(v, 10, layout.sunUp, 1 / layout.sunExtent[1]);
  putRow(v, 11, layout.sunForward, 1 / layout.sunExtent[2]);
  putRow(v, 12, layout.sunCentre, layout.sunConstant);
  // The 16 flutter phases fill rows 13 to 16, values 52 to 67.
  for (std::size_t i = 0; i < wind.phases.size(); ++i) v[52 + i] = finiteFloat(wind.phases[i]);
}

OrchardSceneBlock OrchardWorld::sceneBlockFor(std::uint32_t pictureHeight) const {
  OrchardSceneBlock block = sceneBlock;
  // Replaces the hearing's height with the drawn picture's height, with a minimum of 1.
  block.values[kHeightValue] = static_cast<float>(std::max(pictureHeight, 1u));
  return block;
}

OrchardPerch OrchardWorld::perchAt(int column, int row, int spot) const {
  // An empty perch has size 0.
  if (trees.empty() || !orchard::insideGrid(column, row) || swayTable.empty() || spot < 0) return {};
  const orchard::TreeCell cell = orchard::treeCell(column, row);
  const OrchardTree& tree = trees[static_cast<std::size_t>(cell.kind)];
  const std::uint64_t mask = fallenMask(column, row);
  // Only the first 48 apples have fallen bits. A fallen apple gives no perch.
  if (static_cast<std::size_t>(spot) >= std::min<std::size_t>(tree.apples.size(), 48) || (mask >> spot & 1u) != 0) {
    return {};
  }
  // The tree's instance is recomputed with the current wind, so the perch matches where the apple
  // hangs this frame.
  const OrchardTreeInstance instance = orchard::treeInstance(column, row, wind, bandSways, mask);
  const std::size_t first = swayStart[static_cast<std::size_t>(cell.kind)];
  const std::span<const OrchardSwayEntry> sway(swayTable.data() + first, tree.branches.size());
  const OrchardApple& apple = tree.apples[static_cast<std::size_t>(spot)];
  const orchard::Point local = orchard::hangApple(apple, tree.branches, sway, instance, wind.phaseFloats());
  return {orchard::toWorld(local, instance), apple.radius * instance.scale};
}

}  // namespace lum
