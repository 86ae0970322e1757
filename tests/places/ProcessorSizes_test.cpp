// The sizes the places take on a device that draws with the processor, against their own: the same place in
// less work (a coarser gas, fewer hairs, plainer tubes, fewer beads and leaves), each row the count a frame
// draws or steps at both.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "painting/PapyrusScene.h"
#include "painting/CleanGroups.h"
#include "places/common/DrawingSize.h"
#include "places/vol1/BraidStrands.h"
#include "places/vol1/BurbleTank.h"
#include "places/vol1/MorphEffect.h"
#include "places/vol1/ShellfieldWindow.h"
#include "places/vol1/WireSurface.h"
#include "places/vol1/aquarium/AquariumDoorPasses.h"
#include "places/vol1/aquarium/AquariumEffect.h"
#include "places/vol1/aquarium/AquariumScene.h"
#include "places/vol1/cousins/HairFilm.h"
#include "places/vol1/cousins/HairSettings.h"
#include "places/vol2/CheckmeadDoorPasses.h"
#include "places/vol2/CheckmeadEffect.h"
#include "places/vol2/CheckmeadWalk.h"
#include "places/vol2/FeetPasses.h"
#include "places/vol2/FireplaceDoorPasses.h"
#include "places/vol2/FireplaceEffect.h"
#include "places/vol2/FireplaceRoom.h"
#include "places/vol2/FireplaceUniforms.h"
#include "places/vol2/MurmurEffect.h"
#include "places/vol2/OceanEffect.h"
#include "places/vol2/OceanPasses.h"
#include "places/vol2/OceanShapes.h"
#include "places/vol2/SandriftEffect.h"
#include "places/vol2/camping/CampingEffect.h"
#include "places/vol2/camping/CampingHerd.h"
#include "places/vol3/EmberEffect.h"
#include "places/vol3/SmearedCanvas.h"
#include "places/vol3/cave/CaveEffect.h"
#include "places/vol3/falls/CascadeEffect.h"
#include "places/vol3/lilywater/SpoutDrawSizes.h"
#include "places/vol4/ClotheslineEffect.h"
#include "places/vol4/ClotheslineWashing.h"
#include "places/vol4/FrostEffect.h"
#include "places/vol4/MistSheet.h"
#include "places/vol4/ValleyBalloonMeshes.h"
#include "places/vol4/WheelEffect.h"
#include "places/vol5/ArrivalEffect.h"
#include "places/vol5/ArrivalShapes.h"
#include "places/vol5/DepartureEffect.h"
#include "places/vol5/DepartureEyes.h"
#include "places/vol5/DepartureFigureMirrors.h"
#include "places/vol5/TerminalEffect.h"
#include "places/vol5/TerminalLiveBlock.h"
#include "places/vol7/BackhoeEffect.h"
#include "places/vol7/RattlesEffect.h"
#include "places/vol8/GeeseEffect.h"
#include "places/vol8/OrchardFrameShape.h"
#include "places/vol8/OrchardLayout.h"
#include "places/vol8/OrchardPlacements.h"
#include "places/vol8/SkatingEffect.h"
#include "places/vol8/WoodFireBlocks.h"
#include "places/vol8/WoodFireEffect.h"
#include "places/vol8/WoodFireTierJudge.h"
#include "rays/RayFrameDoor.h"
#include "rays/TracePace.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Multiplies the tier's three grid axes, widening the first factor to 64 bits so that the whole
// product is taken in 64 bits rather than in the grid's own element type.
std::uint64_t gasCells(const WoodFireTierShape& shape) {
  return std::uint64_t{shape.grid[0]} * shape.grid[1] * shape.grid[2];
}

// Both tier sets are built once, on the first call, and the lower tier of the processor's or the
// device's own set is returned; the static arrays outlive every call, so the reference stays valid
// for the tests that hold it across many checks.
const WoodFireTierShape& hearthLower(bool processor) {
  static const std::array<WoodFireTierShape, 2> own = woodFireTiersFor(kWoodFireTiers, false);
  static const std::array<WoodFireTierShape, 2> slow = woodFireTiersFor(kWoodFireTiers, true);
  return (processor ? slow : own)[std::size_t(WoodFireTier::lower)];
}

// A 16:9 layout made as many levels coarser as the device's frame shape says, so the own and
// processor shapes give the two layouts the orchard rows compare.
OrchardLayout orchardLayout(bool processor) { return OrchardLayout(16.0f / 9.0f, orchardFrameShape(processor).coarser); }

// The leaves a frame of the orchard's eye draws, tree by tree at each tree's level, of kinds grown with more
// leaves than any level's budget.
std::uint64_t orchardLeafBudget(bool processor) {
  const OrchardLayout layout = orchardLayout(processor);
  OrchardKindCounts kind;
  // At 40000 the kind's own count is never the smaller, so leavesDrawn returns each level's budget
  // and the sum measures budgets alone.
  kind.leafCount = 40000;
  kind.leafDivisor = orchardFrameShape(processor).leafDivisor;
  kind.farthestLeaves = orchardFrameShape(processor).farthestLeaves;
  std::uint64_t leaves = 0;
  // Only the view's batches count, not those of the sun's map; each batch adds its per-tree leaves
  // times its instance count.
  for (const OrchardBatch& batch : layout.viewBatches) {
    leaves += std::uint64_t{batch.instanceCount} * orchard::leavesDrawn(kind, batch.level);
  }
  return leaves;
}

// The leaves the farthest tree in the orchard's view draws, of a kind grown with more than any level's budget.
std::uint64_t orchardFarthestLeaves(bool processor) {
  const OrchardLayout layout = orchardLayout(processor);
  OrchardKindCounts kind;
  kind.leafCount = 40000;
  kind.leafDivisor = orchardFrameShape(processor).leafDivisor;
  kind.farthestLeaves = orchardFrameShape(processor).farthestLeaves;
  // The spots before the first sun batch's first instance are taken as the view's; with no sun
  // batches every spot is searched. The range must hold at least one spot for farthest to point at
  // one.
  const std::size_t inView = layout.sunBatches.empty() ? layout.spots.size() : layout.sunBatches.front().firstInstance;
  const auto farthest = std::max_element(layout.spots.begin(), layout.spots.begin() + std::ptrdiff_t(inView),
                                         [](const OrchardTreeSpot& a, const OrchardTreeSpot& b) {
                                           return a.distance < b.distance;
                                         });
  // Only the farthest spot's level decides the count: the own layout's coarsest level gives 300,
  // and the processor's coarser layout, capped by its farthestLeaves, gives 15.
  return orchard::leavesDrawn(kind, farthest->level);
}

// The Aquarium's traced pixels at 1280 by 720: its full size over the least stretch its frame allows.
std::uint64_t aquariumTracedPixels(bool processor) {
  const PixelSize full = AquariumEffect::tierFullSize(1280, 720, processor);
  const float least = AquariumEffect::frameScales(full, processor).least;
  // Each side is divided and rounded to the nearest pixel before the product, so a full 640 by 360
  // over a least of 2 would give 320 by 180.
  return std::uint64_t(std::lround(float(full.width) / least)) * std::uint64_t(std::lround(float(full.height) / least));
}

std::uint64_t clotheslineParticles(bool processor) {
  std::uint64_t particles = 0;
  for (const ClotheslineGarment& garment : kClotheslineGarments) {
    // Each garment's grid comes from the device's washing shape, so the same garments give 46120
    // particles on the device's own drawing and 11847 on the processor.
    const ClotheslineGarmentGrid grid = clotheslineGarmentGrid(garment, clotheslineWashingShape(processor));
    particles += std::uint64_t{grid.columns} * grid.rows;
  }
  return particles;
}

std::uint64_t clotheslineGrassVertices(bool processor) {
  std::uint64_t vertices = 0;
  // Each draw pairs a vertex count a blade with a blade count; their products, summed, are every
  // vertex the instances take.
  for (const auto& [each, blades] : clotheslineGrassDraws(processor)) vertices += std::uint64_t{each} * blades;
  return vertices;
}

// The grass's vertices its vertex function shades a frame: every corner of every instance, or on the processor each
// row of a blade once, shared by its segments.
std::uint64_t clotheslineGrassShaded(bool processor) {
  // Unlisted grass shades every vertex of every instance, the same total as the vertex count.
  if (!clotheslineGrassListed(processor)) return clotheslineGrassVertices(processor);
  const std::vector<std::uint32_t> indices = clotheslineGrassIndices(processor);
  // Listed grass shares vertices between segments, so the vertices shaded are the highest index
  // plus one, which holds while the indices start at zero and leave no gaps; the listed-grass test
  // ends at index 91999, giving the row's 92000. An empty list shades none.
  return indices.empty() ? 0 : std::uint64_t{*std::max_element(indices.begin(), indices.end())} + 1;
}

std::uint64_t orchardBlades(bool processor) {
  OrchardPlacementPlan plan;
  // Plans against the processor's or own layout with an empty second argument and reads only the
  // blade total.
  plan.plan(orchardLayout(processor), {});
  return plan.bladeTotal;
}

// The vertices the orchard's grass blades take, as strips of instances or, on the processor, as one list.
std::uint64_t orchardGrassVertices(bool processor) {
  const OrchardFrameShape shape = orchardFrameShape(processor);
  // The table's numbers give nine vertices a blade on the device's own drawing (1976400 over
  // 219600) and three on the processor (81516 over 27172).
  return orchardBlades(processor) * (shape.listed ? bladeListVertices(shape.bladeCorners) : shape.bladeCorners);
}

// The bark indices a far tree of a made-up kind draws, as the orchard counts its kinds on each device.
std::uint64_t orchardFarBark(bool processor) {
  OrchardKindCounts kind;
  // Four depth ends and an index count make the kind; level 3 is the coarsest of the orchard's own
  // levels. The expected 2580 and 420 are its second and first depth ends, so the processor's
  // trunkward kind draws level 3 only to the first.
  kind.depthEnds = {420, 2580, 9090, 29580};
  kind.indexCount = 95340;
  return orchard::barkIndicesDrawn(processor ? orchard::trunkward(kind) : kind, 3);
}

// The trunk indices a tree past 70 m draws, of a trunk of six rings of fourteen sides as the orchard grows it.
std::uint64_t orchardFarthestTrunk(bool processor) {
  std::vector<std::uint32_t> bark;
  // Five bands of fourteen quads join six rings of fourteen vertices numbered ring by ring, so a +
  // 14 is the same side one ring up and (side + 1) % 14 wraps the last side back to side 0 to
  // close each ring. Two triangles a quad make 5 * 14 * 6 = 420 indices.
  for (std::uint32_t ring = 0; ring < 5; ++ring) {
    for (std::uint32_t side = 0; side < 14; ++side) {
      const std::uint32_t a = ring * 14 + side;
      const std::uint32_t c = ring * 14 + (side + 1) % 14;
      bark.insert(bark.end(), {a, a + 14, c, c, a + 14, c + 14});
    }
  }
  const std::vector<std::uint32_t> coarser =
      orchard::coarserTrunk(bark, static_cast<std::uint32_t>(bark.size()), orchardFrameShape(processor).farTrunkStep);
  // An empty result from coarserTrunk keeps all 420 indices; the own row expects 420 and the
  // processor's 126.
  return coarser.empty() ? bark.size() : coarser.size();
}

// The vertices of the Papyrus Marsh's first frame at 1280 by 720, its strokes joined and its stalks in fewer
// pieces on the processor.
std::uint64_t papyrusVertices(bool processor) {
  PapyrusCanvas canvas;
  // joinedStrokes is set before composeScene fills the canvas, and the device flag also goes to
  // composeScene itself; the count is every vertex the first frame wrote.
  canvas.joinedStrokes = processor;
  composeScene(canvas, freshMarsh(), 1280, 720, processor);
  return canvas.vertices.size();
}

// Checkmead's most traced pixels at 1280 by 720: its made size over the least divisor its frame allows.
std::uint64_t checkmeadTracedPixels(bool processor) {
  const PixelSize made = CheckmeadEffect::tierMadeSize(1280, 720, processor);
  const float least = CheckmeadEffect::frameScales(processor).least;
  // Each side is rounded up, unlike the Aquarium's nearest rounding: a made 640 by 360 over a
  // least of 1.5 gives 426.7, so 427, by 240, the processor's expected 427 * 240.
  return std::uint64_t(std::ceil(float(made.width) / least)) * std::uint64_t(std::ceil(float(made.height) / least));
}

// The meshes Checkmead's meadow asks for in the first frame of a walk at 1280 by 720.
std::uint64_t checkmeadMeshesAsked(bool processor) {
  CheckmeadWalk walk(1);
  // The falloff goes onto the walk before fillUniforms so that the block carries it; askMeshes
  // then reads it from the block, tying the asked count to what the walk wrote.
  walk.setDetailFalloff(CheckmeadEffect::detailFalloff(processor));
  // A single step of 0.1 makes this the first frame of a walk before anything is read from it.
  walk.advance(0.1f);
  CheckmeadUniforms block{};
  walk.fillUniforms(block, 16.0f / 9.0f, 1280, 720, 0, 0);
  // The buffer holds the walk's most tiles, and visibleTiles returns how many it filled; only that
  // count goes on to askMeshes.
  std::vector<CheckmeadTile> tiles(CheckmeadWalk::kMostTiles);
  const std::size_t count = walk.visibleTiles(tiles.data(), tiles.size());
  std::vector<std::uint32_t> asks;
  // asks is filled as scratch; only the returned asked count is compared.
  return CheckmeadDoorPasses::askMeshes(tiles.data(), std::uint32_t(count), asks, block.detailFalloff).asked;
}

// The triangles of the 1906 arrival's shapes as each device turns them; every placed copy draws its shape's.
std::uint64_t arrivalShapeTriangles(bool processor) {
  std::uint64_t triangles = 0;
  for (std::uint32_t k = 0; k < ArrivalShapes::kCount; ++k)
    triangles += ArrivalShapes::make(k, ArrivalEffect::shapeFineness(processor)).indices.size() / 3;
  return triangles;
}

TEST(ProcessorSizes, EachPlaceDrawsLessOnTheProcessor) {
  // Clearing the three hair variables lets HairSettings::read give its defaults; the environment
  // test further down shows that set values fix the hair's counts instead.
  lum::testing::ScopedEnvironment environment;
  for (const char* name : {"LUM_HAIR_PERGUIDE", "LUM_HAIR_SS", "LUM_HAIR_MSAA"}) environment.set(name, std::nullopt);
  // Each row names what it counts, gives a function of the device flag that counts it, and the
  // counts expected on the device's own drawing and on the processor.
  struct Row {
    const char* what;
    std::function<std::uint64_t(bool processor)> count;
    std::uint64_t own, processor;
  };
  // Most rows shrink on the processor, but some rise, as the Wheel's trace divisor from 2 to 3,
  // the sweep's most parts from 64 to 256 and the Fireplace's bake steps from 1 to 2; others hold
  // where a small screen already falls under the processor's cap, as the Skating Pond, the Falls,
  // Sandrift, the Rattles and Terminal B do at their smaller sizes, and a 3840 by 2160 orchard
  // still makes the processor's 129600.
  const Row rows[] = {
      {"the hearth's gas cells", [](bool p) { return gasCells(hearthLower(p)); }, 645120, 34020},
      {"the hearth's sparks", [](bool p) { return std::uint64_t{hearthLower(p).sparks}; }, 1024, 256},
      {"the hearth's flame pixels", [](bool p) { return std::uint64_t(hearthLower(p).flamePixels); }, 1166400, 97344},
      {"the hearth's finer tier cells",
       [](bool p) { return gasCells(woodFireTiersFor(kWoodFireTiers, p)[std::size_t(WoodFireTier::finer)]); },
       1878720, 34020},
      {"the hearth's extra steps in a first frame",
       [](bool p) {
         // The judge is pinned to the lower tier and, on the processor, given its own warm steps
         // before judge(0) reads the first frame, which takes the extra steps from 60 to 6.
         WoodFireTierJudge judge;
         judge.pinFrom("lower");
         if (p) judge.warmSteps = kWoodFireProcessorWarmSteps;
         return std::uint64_t(judge.judge(0));
       },
       60, 6},
      {"the hearth's flame march steps", [](bool p) { return std::uint64_t(woodFireMarchSteps(hearthLower(p))); },
       120, 45},
      {"Cousins' film pixels", [](bool p) { return HairFilm::pictureSize(p).area(); }, 921600, 230400},
      {"Cousins' hairs a strand the lamp draws", [](bool p) { return std::uint64_t{HairSettings::read(p).lampHairs}; },
       2, 1},
      {"Cousins' hairs a strand", [](bool p) { return std::uint64_t{HairSettings::read(p).perGuide}; }, 0, 1},
      {"Cousins' supersampling", [](bool p) { return std::uint64_t{HairSettings::read(p).supersampleFactor()}; }, 1,
       1},
      {"Cousins' samples a pixel", [](bool p) { return std::uint64_t{HairSettings::read(p).pipelineSamples()}; }, 4,
       1},
      {"the Shellfield's tube indices",
       [](bool p) { return std::uint64_t(shellfieldTubeIndices(p ? kShellfieldProcessorSides : 16).size()); },
       12026880, 3006720},
      {"the Sea's picture at 1280 by 720", [](bool p) { return cappedDrawingSize(1280, 720, p).area(); }, 921600,
       230400},
      {"the Fireplace's traced pixels at 1280 by 720", [](bool p) { return fireplaceTraceSize(1280, 720, p).area(); },
       921600, 288 * 162},
      {"the Fireplace's flame cells",
       [](bool p) {
         // The fire's cells are the product of its three axes, 64 by 64 by 64 worth of cells on
         // its own against an eighth of that on the processor.
         const GridSize cells = fireplaceFlameCells(p);
         return std::uint64_t{cells.x} * cells.y * cells.z;
       },
       262144, 32768},
      // The wide room packs at half the first density; the processor's first is a quarter of it.
      {"the Fireplace's light-map texels a metre",
       [](bool p) { return std::uint64_t(FireplaceRoom(layoutForAspect(16.0f / 9.0f), p).density()); }, 32, 16},
      {"Murmur's birds",
       [](bool p) { return std::uint64_t{MurmurEffect::tierBirds(MachineTier::forDevice("llvmpipe", p))}; }, 150000,
       20000},
      {"the orchard's leaves", orchardLeafBudget, 537300, 15690},
      {"the orchard's grass blades", orchardBlades, 219600, 27172},
      {"the orchard's far bark indices", orchardFarBark, 2580, 420},
      {"the orchard's apple indices",
       [](bool p) { return std::uint64_t(appleMesh(orchardFrameShape(p).apple).indices.size()); }, 858, 228},
      {"the orchard's samples a pixel", [](bool p) { return std::uint64_t{orchardFrameShape(p).samples}; }, 4, 1},
      {"the orchard's shadow texels",
       [](bool p) { return std::uint64_t{orchardFrameShape(p).shadowWidth} * orchardFrameShape(p).shadowHeight; },
       4096u * 1024u, 2048u * 512u},
      {"the orchard's picture at 1280 by 720",
       [](bool p) { return orchardPictureSize(orchardFrameShape(p), 1280, 720).area(); }, 921600, 129600},
      {"the orchard's picture at 3840 by 2160",
       [](bool p) { return orchardPictureSize(orchardFrameShape(p), 3840, 2160).area(); }, 3840u * 2160u, 129600},
      {"Brooklyn's street and Rurav Udedivore's range at 1280 by 720",
       [](bool p) { return screenOrProcessorSize(1280, 720, p).area(); }, 921600, 230400},
      {"the Potter's Wheel's trace divisor", [](bool p) { return std::uint64_t{wheelTraceDivisor(p)}; }, 2, 3},
      {"Rurav Udedivore's surface vertices", [](bool p) { return std::uint64_t{wireSurfaceVertices(wireBandTable(p))}; },
       1002150, 194310},
      {"the Zurevadiv Uzazi's traced pixels at 1280 by 720",
       [](bool p) { return std::uint64_t{DepartureEyes::bakeSize({1280, 720}, p).width} *
                           DepartureEyes::bakeSize({1280, 720}, p).height; },
       921600, 230400},
      {"the Zurevadiv Uzazi's most parts a sweep",
       [](bool p) { return std::uint64_t(DepartureEffect::settingsTemplate(p).bandsMost); }, 64, 256},
      {"the least square metres of a plane that mirrors the Zurevadiv Uzazi's figures",
       [](bool p) { return std::uint64_t(mirrorLeastFrom(nullptr, p)); }, 40, 1000},
      {"Lilywater's vertices a lily", [](bool p) { return std::uint64_t{spoutDrawSizes(p).lilyVertices}; }, 1056, 276},
      {"Lilywater's vertices a thing at the rim", [](bool p) { return std::uint64_t{spoutDrawSizes(p).rimVertices}; },
       480, 168},
      {"Lilywater's dabs", [](bool p) { return std::uint64_t{spoutDrawSizes(p).dabs}; }, 49152, 12288},
      {"Lilywater's flowers drawn as many as were found",
       [](bool p) { return std::uint64_t{spoutDrawSizes(p).countedFlowers}; }, 0, 1},
      {"the Balloons' vertices a round balloon",
       [](bool p) { return std::uint64_t(plainBalloon(kBalloonSize, balloonEnvelopeCut(p)).size()); }, 3348, 1188},
      {"the Braid's tube indices",
       [](bool p) {
         // The processor's braid takes its side and ring strides while the own braid keeps the
         // defaults; the thinned-tubes test checks that these strides still reach each strand's
         // end.
         return std::uint64_t(
             (p ? braidTubeIndices(kBraidProcessorSideStride, kBraidProcessorRingStride) : braidTubeIndices()).size());
       },
       1767168, 221184},
      {"the Skating Pond's shown pixels at 1280 by 720",
       [](bool p) { return SkatingEffect::showSize({1280, 720}, p).area(); }, 921600, 129600},
      {"the Skating Pond's shown pixels at 640 by 360",
       [](bool p) { return SkatingEffect::showSize({640, 360}, p).area(); }, 230400, 129600},
      {"the Skating Pond's shown pixels at 320 by 180",
       [](bool p) { return SkatingEffect::showSize({320, 180}, p).area(); }, 57600, 57600},
      {"the samples of the Dancing's military boot grid",
       [](bool p) {
         // The boot grid's samples are the product of its three counts, 571710 on its own against
         // 101442 on the processor.
         const VolumeBakeParams grid = FeetPasses::bakeGrid(0, p);
         return std::uint64_t{grid.countX} * grid.countY * grid.countZ;
       },
       571710, 101442},
      {"Fireknot's embers", [](bool p) { return std::uint64_t{EmberFireSize::forDevice(p).instances()}; }, 120000,
       24000},
      {"a traced journey's first pixels a frame",
       [](bool p) { return std::uint64_t{TracePace::startingFor(p).pixelsThisFrame(0, RaysSize{640, 360, 2})}; },
       60000, 4000},
      {"Terminal B's live pixels at 1280 by 720",
       [](bool p) { return scaledSize(1280, 720, TerminalEffect::liveShare(1280, 720, 0, p)).area(); }, 921600,
       230400},
      {"Terminal B's live pixels at 1280 by 720 at a share of 0.25 asked",
       [](bool p) { return scaledSize(1280, 720, TerminalEffect::liveShare(1280, 720, 0.25, p)).area(); }, 57600,
       57600},
      {"Terminal B's live pixels at 640 by 360",
       [](bool p) { return scaledSize(640, 360, TerminalEffect::liveShare(640, 360, 0, p)).area(); }, 230400,
       230400},
      {"Terminal B's probe samples a pixel in its first seconds",
       [](bool p) { return std::uint64_t(TerminalEffect::probeSettings({}, 0, p).raysPerPass); }, 4, 1},
      {"Terminal B's probe pixels a frame",
       [](bool p) { return std::uint64_t(TerminalEffect::probeSettings({}, 0, p).pixelBudget); }, 0, 16384},
      {"the 1906 arrival's most pixels a frame at its lowest rung",
       [](bool p) { return ArrivalEffect::drawCap(500000, p); }, 500000, 82944},
      {"the 1906 arrival's most pixels a frame without a rung",
       [](bool p) { return ArrivalEffect::drawCap(0, p); }, 0, 82944},
      {"Sandrift's made pixels at 1280 by 720",
       [](bool p) { return SandriftEffect::madeSize(1280, 720, SandriftEffect::pixelBudget(p)).area(); }, 921600,
       1024 * 576},
      {"Sandrift's made pixels at 640 by 360",
       [](bool p) { return SandriftEffect::madeSize(640, 360, SandriftEffect::pixelBudget(p)).area(); }, 230400,
       230400},
      {"the Aquarium's stretched pixels at 1280 by 720",
       [](bool p) { return AquariumEffect::tierFullSize(1280, 720, p).area(); }, 921600, 230400},
      {"the Aquarium's traced pixels at 1280 by 720", aquariumTracedPixels, 921600, 320 * 180},
      {"the Aquarium's caustic triangles",
       [](bool p) {
         // Every three indices are one caustic triangle; the processor's ray stride thins the grid
         // from 230400 triangles to 57600.
         return std::uint64_t(
             AquariumDoorPasses::gridIndices(p ? AquariumDoorPasses::kProcessorRayStride : 1).size() / 3);
       },
       230400, 57600},
      {"the Aquarium's caustic triangles on the fish's plane",
       [](bool p) {
         // The fish's plane takes its own splat stride, so on the processor it goes coarser than
         // the sand's grid, to 14400 triangles against 57600.
         return std::uint64_t(AquariumDoorPasses::gridIndices(AquariumDoorPasses::fishSplatStride(p)).size() / 3);
       },
       230400, 14400},
      {"the Aquarium's sand in its own shadow rays",
       [](bool p) { return std::uint64_t{(AquariumScene::sandMask(p) & kTankShadowMask) != 0}; }, 1, 0},
      {"Burble's cuts along a water patch's edge at most",
       [](bool p) { return std::uint64_t(BurbleTank::largestFactor(p)); }, 12, 6},
      {"the Aquarium's caustic rays",
       [](bool p) { return std::uint64_t{AquariumDoorPasses::causticRays(p).x} * AquariumDoorPasses::causticRays(p).y; },
       577 * 201, 289 * 101},
      {"the Aquarium's surface cells",
       [](bool p) { return std::uint64_t{AquariumDoorPasses::surfaceCells(p).x} * AquariumDoorPasses::surfaceCells(p).y; },
       20480, 5120},
      {"the Clothesline's washing particles", clotheslineParticles, 46120, 11847},
      {"the Clothesline's washing triangles drawn",
       [](bool p) { return std::uint64_t(clotheslineDrawnTriangles(clotheslineWashingShape(p)).size() / 3); }, 23492,
       22758},
      {"the Clothesline's washing substeps a frame",
       [](bool p) { return std::uint64_t{clotheslineWashingShape(p).substeps}; }, 8, 4},
      {"the Clothesline's grass vertices", clotheslineGrassVertices, 2376000, 156000},
      {"the Clothesline's ground collisions a frame",
       [](bool p) {
         // Integer division: a substep count that collideEvery doesn't divide drops the rest, and
         // the processor's 4 substeps give the single collision its row expects.
         const ClotheslineWashingShape shape = clotheslineWashingShape(p);
         return std::uint64_t{shape.substeps / shape.collideEvery};
       },
       8, 1},
      {"the Clothesline's sun's shadow look-ups a fragment",
       [](bool p) { return std::uint64_t{ClotheslineEffect::shadowTaps(p)}; }, 5, 1},
      {"Camping's picture at 1280 by 720", [](bool p) { return CampingEffect::fitted(1280, 720, p).area(); }, 921600,
       166464},
      {"the least divisor of Camping's fire frame, in tenths",
       [](bool p) { return std::uint64_t(std::lround(CampingEffect::fireFrameScales(p).least * 10)); }, 10, 15},
      {"Camping's fire cells",
       [](bool p) {
         // The fire's cells are the product of its three axes, eight times fewer on the processor.
         const CampingFireCells cells = CampingFireCells::forDevice(p);
         return std::uint64_t{cells.x} * cells.y * cells.z;
       },
       870400, 108800},
      {"the samples of Camping's cows",
       [](bool p) {
         // The cow grid's counts are per axis; their product is 18456021 samples against 1202121.
         const CampingCowGrid grid = CampingCowGrid::forDevice(p);
         return std::uint64_t{grid.count[0]} * grid.count[1] * grid.count[2];
       },
       18456021, 1202121},
      {"Camping's samples a pixel of the herd",
       [](bool p) { return std::uint64_t{CampingHerdShape::forDevice(p).samples}; }, 4, 1},
      {"the triangles of Camping's locks on a cow of 22800",
       [](bool p) {
         // locksDrawn picks the locks of a cow of 22800 by the shape's share, and each lock counts
         // lockVertices - 2 triangles.
         const CampingHerdShape shape = CampingHerdShape::forDevice(p);
         return std::uint64_t{CampingHerd::locksDrawn(22800, shape.lockShare)} * (shape.lockVertices() - 2);
       },
       273600, 17100},
      {"Checkmead's detail falloff in metres",
       [](bool p) { return std::uint64_t(CheckmeadEffect::detailFalloff(p)); }, 8, 4},
      {"Checkmead's meshes asked as a walk starts", checkmeadMeshesAsked, 6437, 2385},
      {"the Papyrus Marsh's vertices in a first frame", papyrusVertices, 257172, 132744},
      {"the Rattles' shaded pixels at 1280 by 720",
       [](bool p) { return RattlesEffect::shadedSize(1280, 720, p).area(); }, 921600, 230400},
      {"the Rattles' shaded pixels at 640 by 360",
       [](bool p) { return RattlesEffect::shadedSize(640, 360, p).area(); }, 230400, 230400},
      {"the Aquarium's caustic map texels on the sand",
       [](bool p) { return AquariumDoorPasses::causticMapSize(p).area(); }, 1152 * 400, 576 * 200},
      {"Checkmead's stretched pixels at 1280 by 720",
       [](bool p) { return CheckmeadEffect::tierMadeSize(1280, 720, p).area(); }, 921600, 230400},
      {"Checkmead's traced pixels at 1280 by 720", checkmeadTracedPixels, 921600, 427 * 240},
      {"Cousins' pieces a hair", [](bool p) { return std::uint64_t{HairSettings::read(p).piecesAHair}; }, 12, 4},
      {"Cousins' lamp atlas texels",
       [](bool p) {
         // Each side of the 1024 by 768 atlas is divided by lampDivisor in whole texels, so a
         // divisor of 1 keeps it and 2 gives 512 by 384.
         const HairSettings settings = HairSettings::read(p);
         return std::uint64_t{1024 / settings.lampDivisor} * (768 / settings.lampDivisor);
       },
       1024u * 768u, 512u * 384u},
      {"Cousins' segments the lamp draws a head",
       [](bool p) {
         const HairSettings settings = HairSettings::read(p);
         return std::uint64_t{settings.lampSegments()};
       },
       34560, 1440},
      {"Cousins' segments of a head's body of hair",
       [](bool p) { return std::uint64_t{HairSettings::read(p).bodySegments()}; }, 8640, 576},
      {"Cousins' segments of a head's hair at a hair a guide",
       [](bool p) { return std::uint64_t{HairSettings::read(p).segmentsFor(1)}; }, 17280, 1920},
      {"Cousins' screens a frame that soften the heads",
       [](bool p) { return std::uint64_t{!HairSettings::read(p).noBlur}; }, 1, 0},
      {"the Kit's and 1MM's canvas pixels at 1280 by 720",
       [](bool p) { return smearedCanvasSize(1280, 720, p).area(); }, 921600, 230400},
      {"the Kit's and 1MM's canvas pixels at 641 by 361",
       [](bool p) { return smearedCanvasSize(641, 361, p).area(); }, 231401, 321 * 181},
      {"Razoz's sheet cells",
       [](bool p) { return std::uint64_t{MorphEffect::sheetCells(p)[0]} * MorphEffect::sheetCells(p)[1]; }, 24576,
       6144},
      {"the Sea's water quads",
       [](bool p) { return std::uint64_t{OceanEffect::seaGrid(p)[0]} * OceanEffect::seaGrid(p)[1]; }, 49920, 12480},
      {"the samples of the Sea's buoy grid",
       [](bool p) {
         // The buoy grid's samples are the product of its three counts, 144 by 261 by 144 against
         // 81 by 146 by 81.
         const VolumeBakeParams grid = OceanPasses::bakeGrid(kOceanBuoy, p);
         return std::uint64_t{grid.countX} * grid.countY * grid.countZ;
       },
       144u * 261u * 144u, 81u * 146u * 81u},
      {"Frost's traced pixels", [](bool p) { return FrostEffect::tracedSize(p).area(); }, 936 * 384, 624 * 256},
      {"the Mist Screen's pressure cells relaxed a step",
       [](bool p) { return MistSheet::pressureFor(p).cellRounds(); }, 480 * 336 * 40, 240 * 168 * 12},
      {"the geese's reflected pixels at 1280 by 720",
       [](bool p) { return GeeseEffect::mirrorSize({1280, 720}, p).area(); }, 921600, 230400},
      {"the Backhoe's sandpit pixels drawn before the screen at 1280 by 720",
       [](bool p) { return BackhoeEffect::sandpitSize(1280, 720, p).area(); }, 0, 230400},
      {"the leaves of the orchard's farthest tree", orchardFarthestLeaves, 300, 15},
      {"the Clothesline's picture at 1280 by 720",
       [](bool p) { return ClotheslineEffect::drawnSize(1280, 720, p).area(); }, 921600, 230400},
      {"the vertices of the orchard's grass", orchardGrassVertices, 1976400, 81516},
      {"a painting's lamp group rests clean under this grain, in tenths of a percent",
       [](bool p) { return std::uint64_t(std::lround(restingGrain(p) * 10)); }, 0, 25},
      {"the cave's fire cells",
       [](bool p) {
         // The cave's fire cells are the product of three axes, halved on each axis on the
         // processor.
         const CaveFireCells c = CaveFireCells::forDevice(p);
         return std::uint64_t{c.x} * c.y * c.z;
       },
       48u * 76u * 48u, 24u * 38u * 24u},
      {"the cave's fire light pixels at 1280 by 720",
       [](bool p) {
         // Each side of the screen is divided by lightDivisor in whole pixels: 230400 is 640 by
         // 360, a divisor of 2, and 57600 is 320 by 180, a divisor of 4.
         const std::uint32_t d = CaveFireCells::forDevice(p).lightDivisor;
         return std::uint64_t{1280 / d} * (720 / d);
       },
       230400, 57600},
      {"the geese's own smoothed pixels at 1280 by 720",
       [](bool p) { return GeeseEffect::smoothedGeeseSize({1280, 720}, p).area(); }, 921600, 0},
      {"the frames of sixty that cast the aquarium's caustics anew",
       [](bool p) {
         // Summing whether each of frames 0 to 59 casts counts the casting frames: all 60 on the
         // device's own drawing and half of them on the processor.
         std::uint64_t casts = 0;
         for (std::uint64_t frame = 0; frame < 60; ++frame) casts += AquariumDoorPasses::castsCaustics(frame, p);
         return casts;
       },
       60, 30},
      {"the triangles of the 1906 arrival's twelve shapes", arrivalShapeTriangles, 10940, 4613},
      {"the Fireplace's light-map samples a texel",
       [](bool p) { return std::uint64_t{FireplaceEffect::bakePace(p).samples}; }, 256, 64},
      {"the Fireplace's bake steps a frame",
       [](bool p) { return std::uint64_t{FireplaceEffect::bakePace(p).stepsAFrame}; }, 1, 2},
      {"the Falls' picture at 1280 by 720", [](bool p) { return CascadeEffect::surfaceSize(1280, 720, p).area(); },
       921600, 166464},
      {"the Falls' picture at 640 by 360", [](bool p) { return CascadeEffect::surfaceSize(640, 360, p).area(); },
       230400, 166464},
      {"the Falls' picture at 320 by 180", [](bool p) { return CascadeEffect::surfaceSize(320, 180, p).area(); },
       57600, 57600},
      {"the hearth's composed pixels at 1280 by 720",
       [](bool p) { return WoodFireEffect::drawnSize(1280, 720, p).area(); }, 921600, 97344},
      {"the Clothesline's grass vertices shaded", clotheslineGrassShaded, 2376000, 92000},
      {"Cousins' frames a drawing of the lamp's atlas serves",
       [](bool p) { return std::uint64_t{HairSettings::read(p).lampEvery}; }, 2, 3},
      {"Cousins' pieces a hair the lamp draws", [](bool p) { return std::uint64_t{HairSettings::read(p).lampPieces}; },
       12, 3},
      {"the frames a drawing of the orchard's sun's map serves",
       [](bool p) { return std::uint64_t{orchardFrameShape(p).sunEvery}; }, 1, 4},
      {"the trunk indices of the orchard's trees past 70 m", orchardFarthestTrunk, 420, 126},
      {"the indices of the orchard's animal sphere",
       [](bool p) {
         // The sphere's indices come from the shape's segments and rows, 756 against 240.
         const OrchardFrameShape shape = orchardFrameShape(p);
         return std::uint64_t(sphereMesh(shape.sphereSegments, shape.sphereRows).indices.size());
       },
       756, 240},
  };
  // Each row is counted both ways, and a failure is labelled with the row's what.
  for (const Row& row : rows) {
    EXPECT_EQ(row.count(false), row.own) << row.what;
    EXPECT_EQ(row.count(true), row.processor) << row.what;
  }
  // Cousins without multisampling would supersample twice over; the processor's defaults turn both off.
  EXPECT_EQ(HairSettings::read(false).supersample, 2u);
  EXPECT_EQ(HairSettings::read(true).supersample, 1u);
}

// Sandrift traces a ninth of its picture on the processor, whatever scales it asks for elsewhere.
TEST(ProcessorSizes, TracedFramesTraceANinthOfThePicture) {
  struct Case {
    bool processor;
    float least, most, wantedLeast, wantedMost;
  } cases[] = {{false, 1, 2, 1, 2}, {false, 1.5f, 2, 1.5f, 2}, {true, 1, 2, 3, 3}, {true, 1.5f, 2, 3, 3}};
  for (const Case& c : cases) {
    const RayFrameScales scales = processorScales(c.processor, c.least, c.most);
    // The message names the device and the asked least of a failing case.
    EXPECT_EQ(scales.least, c.wantedLeast) << c.processor << " " << c.least;
    EXPECT_EQ(scales.most, c.wantedMost) << c.processor << " " << c.least;
  }
}

TEST(ProcessorSizes, TheHearthsCoarseGasFillsTheSameRoom) {
  const WoodFireTierShape& lower = hearthLower(false);
  const WoodFireTierShape& coarse = hearthLower(true);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // A cell size times the cell count on an axis is the gas's length on that axis, so a match
    // within 1e-4 on all three means the coarse gas fills the same room with larger cells.
    EXPECT_NEAR(coarse.cell * float(coarse.grid[axis]), lower.cell * float(lower.grid[axis]), 1e-4f) << axis;
  }
  // The coarse tier's 97344 flame pixels are 416 by 234 at 16:9; a 320 by 180 screen, 57600
  // pixels, is already under that and keeps its size.
  EXPECT_EQ(woodFireFlameSize(1280, 720, coarse.flamePixels), (PixelSize{416, 234}));
  EXPECT_EQ(woodFireFlameSize(320, 180, coarse.flamePixels), (PixelSize{320, 180}));
}

// The guides' roots go round a head in bit-reversed order, so a draw that takes every n-th guide covers the
// whole head only when n is odd; the body keeps to the guides every other one takes. Each stride divides the
// 1,440 guides, or the last guides of a head would be read from the next head's.
TEST(ProcessorSizes, CousinsThinnerHairStillGoesRoundTheHead) {
  for (const bool processor : {false, true}) {
    // Each failure is tagged with which device's settings were read.
    SCOPED_TRACE(processor);
    const HairSettings s = HairSettings::read(processor);
    for (const std::uint32_t stride : {s.hairStride, s.lampStride, s.bodyStride}) {
      // A stride that divides kGuidesPerHead ends its last pick inside the same head, for all
      // three strides.
      EXPECT_EQ(HairSettings::kGuidesPerHead % stride, 0u) << stride;
    }
    EXPECT_EQ(s.hairStride % 2, 1u);
    EXPECT_EQ(s.lampStride % 2, 1u);
    EXPECT_EQ(s.bodyStride % 4, 2u) << "every other guide, thinned by an odd stride";
  }
}

TEST(ProcessorSizes, TheEnvironmentStillFixesCousinsHair) {
  lum::testing::ScopedEnvironment environment;
  // With SS at 2 and MSAA unset, the processor's default factor of 1 gives way to 2 and
  // supersampleFixed records that the environment set it; perGuide likewise takes 7 over the
  // processor's default of 1.
  environment.set("LUM_HAIR_PERGUIDE", "7");
  environment.set("LUM_HAIR_SS", "2");
  environment.set("LUM_HAIR_MSAA", std::nullopt);
  const HairSettings settings = HairSettings::read(true);
  EXPECT_EQ(settings.perGuide, 7u);
  EXPECT_EQ(settings.supersampleFactor(), 2u);
  EXPECT_TRUE(settings.supersampleFixed);
}

// Coarser levels keep every tree in view (the same orchard), the nearest trees no longer at the finest level.
TEST(ProcessorSizes, TheOrchardKeepsItsTreesAtALevelCoarser) {
  const OrchardLayout own(16.0f / 9.0f);
  // A second argument of 1 makes the layout one level coarser than the own layout.
  const OrchardLayout coarse(16.0f / 9.0f, 1);
  EXPECT_EQ(coarse.spots.size(), own.spots.size());
  EXPECT_TRUE(std::any_of(own.viewBatches.begin(), own.viewBatches.end(),
                          [](const OrchardBatch& batch) { return batch.level == 0; }));
  EXPECT_TRUE(std::none_of(coarse.viewBatches.begin(), coarse.viewBatches.end(),
                           [](const OrchardBatch& batch) { return batch.level == 0; }));
}

// The tubes' octagons and four-sided rings still close, and the Braid's strands still reach their last ring.
TEST(ProcessorSizes, ThinnedTubesCloseAndReachTheirEnds) {
  // A sixteen-sided tube thinned to eight sides: each quad joins even sides, the next ring lying
  // 16 vertices on, and the eighth quad, at index 42, joins side 14 back to side 0 to close the
  // ring.
  const std::vector<std::uint32_t> octagons = shellfieldTubeIndices(8);
  EXPECT_EQ(std::vector<std::uint32_t>(octagons.begin(), octagons.begin() + 6),
            (std::vector<std::uint32_t>{0, 16, 2, 2, 16, 18}));
  EXPECT_EQ(std::vector<std::uint32_t>(octagons.begin() + 42, octagons.begin() + 48),
            (std::vector<std::uint32_t>{14, 30, 0, 0, 30, 16}));
  const std::vector<std::uint32_t> braid = braidTubeIndices(2, 2);
  const std::vector<std::uint32_t> fourSided = shellfieldTubeIndices(4);
  // Four sides of sixteen keep a quarter of the indices the full 16-sided tube takes.
  EXPECT_EQ(fourSided.size(), 12026880u / 4);
  EXPECT_EQ(std::vector<std::uint32_t>(fourSided.begin(), fourSided.begin() + 6),
            (std::vector<std::uint32_t>{0, 16, 4, 4, 16, 20}));
  // The fourth four-sided quad, at index 18, wraps side 12 back to side 0.
  EXPECT_EQ(std::vector<std::uint32_t>(fourSided.begin() + 18, fourSided.begin() + 24),
            (std::vector<std::uint32_t>{12, 28, 0, 0, 28, 16}));
  const std::uint32_t strandEnd = std::uint32_t(kBraidSamples * kBraidTubeSides);
  // The largest index is side 14, the last even side of sixteen, on the last ring of the last
  // strand: the strands lie end to end, strandEnd vertices each.
  EXPECT_EQ(*std::max_element(braid.begin(), braid.end()), strandEnd * kBraidStrands - 16 + 14);
  // The first strand's last segment joins ring 766 to ring 767, the strand's end.
  const std::size_t lastOfFirst = (kBraidSamples / 2) * 8 * 6 - 6;
  EXPECT_EQ(braid[lastOfFirst + 1], 767u * 16 + 14);
  // Every fourth ring of octagons: the segments join rings four apart, and the last, from ring 764, reaches the
  // strand's end at ring 767.
  const std::vector<std::uint32_t> sparse = braidTubeIndices(kBraidProcessorSideStride, kBraidProcessorRingStride);
  // A ring stride of 4 puts the next ring 64 vertices on, four rings of 16, while the side stride
  // of 2 still steps sides by two.
  EXPECT_EQ(std::vector<std::uint32_t>(sparse.begin(), sparse.begin() + 6),
            (std::vector<std::uint32_t>{0, 64, 2, 2, 64, 66}));
  const std::size_t lastOfFirstSparse = (kBraidSamples / 4) * 8 * 6 - 6;
  EXPECT_EQ(sparse[lastOfFirstSparse], 764u * 16 + 14);
  EXPECT_EQ(sparse[lastOfFirstSparse + 1], 767u * 16 + 14);
  // Six indices on, the next segment begins the second strand at strandEnd, its first vertex.
  EXPECT_EQ(sparse[lastOfFirstSparse + 6], strandEnd);
}

// The processor's one list of blades draws the triangles the instances draw, in the order the grass's vertex
// function finds them: a blade's rows two vertices each, the near blades' first, then the middle and far ones'.
TEST(ProcessorSizes, TheClotheslinesListedGrassKeepsEveryBladesSegments) {
  const std::vector<std::uint32_t> listed = clotheslineGrassIndices(true);
  // The listed indices number as many as the instances' vertices, 156000, since every triangle of
  // every blade is kept.
  ASSERT_EQ(listed.size(), std::size_t{clotheslineGrassVertices(true)});
  struct Case {
    std::size_t at;
    std::array<std::uint32_t, 6> corners;
  } cases[] = {
      {0, {0, 1, 3, 0, 3, 2}},                                               // the first near blade's lower segment
      {6, {2, 3, 5, 2, 5, 4}},                                               // and its upper one
      {12, {6, 7, 9, 6, 9, 8}},                                              // the second near blade
      {6000 * 12, {36000, 36001, 36003, 36000, 36003, 36002}},             // the first middle blade, of one
      {listed.size() - 6, {91996, 91997, 91999, 91996, 91999, 91998}},  // the last far blade
  };
  // Each segment joins two rows of two vertices as triangles (0, 1, 3) and (0, 3, 2); a near blade
  // of three rows takes six vertices and twelve indices, so 6000 near blades end at index 72000
  // and vertex 36000. If every middle and far blade has one segment, as the first and last cases
  // show, the 84000 indices left make 14000 blades of four vertices, ending at vertex 91999.
  for (const Case& c : cases) {
    EXPECT_EQ((std::array<std::uint32_t, 6>{listed[c.at], listed[c.at + 1], listed[c.at + 2], listed[c.at + 3],
                                            listed[c.at + 4], listed[c.at + 5]}),
              c.corners)
        << c.at;
  }
}

TEST(ProcessorSizes, TheShellfieldKeepsTheBeadsOfEvenNodesAsTheWindowMoves) {
  std::vector<ShellfieldBead> beads;
  // An 8 by 8 grid of beads at nodes -3 to 4 on each axis, z nudged 0.001 off the nodes; of those
  // eight nodes -2, 0, 2 and 4 are even, so 4 by 4 = 16 beads should stay.
  for (int j = -3; j < 5; ++j) {
    for (int i = -3; i < 5; ++i) {
      ShellfieldBead bead{};
      bead.position[0] = kShellfieldSpacing * float(i);
      bead.position[2] = kShellfieldSpacing * float(j) + 0.001f;
      beads.push_back(bead);
    }
  }
  keepEveryOtherBead(beads);
  ASSERT_EQ(beads.size(), 16u);
  for (const ShellfieldBead& bead : beads) {
    // lround turns each position back into its node; an odd negative node gives -1 here and an odd
    // positive one 1, both failing the check.
    EXPECT_EQ(std::lround(bead.position[0] / kShellfieldSpacing) % 2, 0) << bead.position[0];
    EXPECT_EQ(std::lround(bead.position[2] / kShellfieldSpacing) % 2, 0) << bead.position[2];
  }
}

// A coarser orchard keeps its trees past 70 m apart, past the coarsest level, in view and in the sun's map, where
// they draw as the coarsest but for their leaves; the orchard's own levels never go past the coarsest.
TEST(ProcessorSizes, TheCoarserOrchardKeepsItsFarthestTreesApart) {
  const OrchardLayout own(16.0f / 9.0f);
  const OrchardLayout coarse(16.0f / 9.0f, orchardFrameShape(true).coarser);
  ASSERT_EQ(coarse.spots.size(), own.spots.size());
  // The own layout's levels stop at 3; level 4 comes only from the coarser layout, and there
  // exactly for trees at 70 m or more.
  for (const OrchardTreeSpot& spot : own.spots) EXPECT_LE(spot.level, 3);
  std::size_t farthest = 0;
  for (const OrchardTreeSpot& spot : coarse.spots) {
    EXPECT_EQ(spot.level == 4, spot.distance >= 70) << spot.distance;
    farthest += spot.level == 4;
  }
  // More than half the spots are that far, so the far level carries most of the orchard.
  EXPECT_GT(farthest, coarse.spots.size() / 2);
  OrchardKindCounts kind;
  kind.depthEnds = {420, 2580, 9090, 29580};
  kind.indexCount = 95340;
  kind.leafCount = 40000;
  kind.appleCount = 48;
  // At level 4 the bark is level 3's and no apples are drawn.
  EXPECT_EQ(orchard::barkIndicesDrawn(kind, 4), orchard::barkIndicesDrawn(kind, 3));
  EXPECT_FALSE(orchard::drawsApples(kind, 4));
  EXPECT_EQ(orchard::leavesDrawn(kind, 4), 300u) << "without a count of its own, as the coarsest";
  // Setting farthestLeaves changes level 4 alone; level 3 keeps its 300.
  kind.farthestLeaves = 60;
  EXPECT_EQ(orchard::leavesDrawn(kind, 4), 60u);
  EXPECT_EQ(orchard::leavesDrawn(kind, 3), 300u);
  kind.leafCount = 40;
  EXPECT_EQ(orchard::leavesDrawn(kind, 4), 40u) << "a kind with fewer leaves draws them all";
}

// The cave's coarser fire stands in the same box and lights the wall from blocks of the same size.
TEST(ProcessorSizes, TheCavesCoarseFireFillsTheSameBox) {
  const CaveFireCells own = CaveFireCells::forDevice(false);
  const CaveFireCells coarse = CaveFireCells::forDevice(true);
  // Copying each axis into an array lets one loop check all three.
  const std::uint32_t ownCells[3] = {own.x, own.y, own.z}, coarseCells[3] = {coarse.x, coarse.y, coarse.z};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(coarse.cellSize * float(coarseCells[axis]), own.cellSize * float(ownCells[axis]), 1e-4f) << axis;
  }
  // A cell size times 2 to the trace level is a light block's side; since the coarse fire has half
  // the cells on each axis in the same box, its cells are twice as large and an equal block comes
  // from a trace level one lower.
  EXPECT_FLOAT_EQ(coarse.cellSize * float(1u << coarse.traceLevel), own.cellSize * float(1u << own.traceLevel));
}

}  // namespace
}  // namespace lum
