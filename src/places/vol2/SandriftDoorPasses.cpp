// The sand night's frame: the sheets slid and their uncovered columns baked, the tracks wiped or stamped where
// the turtles stepped, the smaller levels of every changed region rebuilt, the turtles placed and the frame
// traced.
#include "places/vol2/SandriftDoorPasses.h"

#include <algorithm>

#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// Threads in each group for the trace, which runs one thread per traced pixel.
constexpr GridSize kPictureGroup{16, 16, 1};
// Threads in each group for placing turtles; it matches the 64 turtles `encodeFrame` allows at
// most.
constexpr GridSize kTurtleGroup{64, 1, 1};
constexpr std::uint32_t kPlaceSide = 16;

// Each side of a group follows the region's size but stays between 1 and 16. A 5 by 40 region gets
// 5 by 16 groups, and a 0 by 0 region gets 1 by 1.
GridSize clampedGroup(std::uint32_t columns, std::uint32_t rows) {
  return {std::clamp(columns, 1u, kPlaceSide), std::clamp(rows, 1u, kPlaceSide), 1};
}

}  // namespace

SandriftSheetBlock sandriftSheetBlock(const SandriftSheet& sheet) {
  return {0, sheet.zOrigin, sheet.shape.cell, float(sheet.shape.width)};
}

// Binds the scene, the sheet, the region, the turtle records and their lane range, then writes the
// top level of the sheet's tracks picture over the region's columns and rows. The smaller levels
// are left to a following `rebuildLevels`.
void SandriftDoorPasses::stampTracks(KernelScope& scope, const SandriftSheet& sheet, const SandriftScene& scene,
                                     const SandriftTracksView& tracks, const SandriftRegion& region) {
  // With no turtles a single empty record is bound instead, so slot 3 never receives zero bytes;
  // the count of 0 in `lanes` is what the kernel sees.
  static constexpr SandriftTurtle kNone{};
  const SandriftSheetBlock block = sandriftSheetBlock(sheet);
  // The first lane and the record count, padded to four words.
  const std::uint32_t lanes[4] = {tracks.firstLane, std::uint32_t(tracks.count), 0, 0};
  scope.setPipeline(bakeTracks_);
  scope.setBytes(&scene, sizeof scene, 0);
  scope.setBytes(&block, sizeof block, 1);
  scope.setBytes(&region, sizeof region, 2);
  if (tracks.count > 0) {
    scope.setBytes(tracks.records, tracks.count * sizeof(SandriftTurtle), 3);
  } else {
    scope.setBytes(&kNone, sizeof kNone, 3);
  }
  scope.setBytes(lanes, sizeof lanes, 4);
  scope.setWritableTexture(*sheet.tracks, 0);
  // Each side is at least 1, so an empty region still dispatches one thread.
  scope.dispatchThreads({std::max(1u, region.columns), std::max(1u, region.rows), 1},
                        clampedGroup(region.columns, region.rows));
}

// `sandriftLevelRegions` fills one region per step, up to 16. Each step reads level i and writes
// level i+1, so the steps must run in order. A count of 3 fills levels 1, 2 and 3 from level 0.
void SandriftDoorPasses::rebuildLevels(KernelScope& scope, const SandriftSheet& sheet, RenderTarget& picture,
                                       const SandriftRegion& region) {
  std::array<SandriftRegion, 16> levels{};
  const std::size_t count = sandriftLevelRegions(sheet.shape, region, levels);
  scope.setPipeline(downsample_);
  for (std::size_t i = 0; i < count; ++i) {
    const SandriftRegion& level = levels[i];
    scope.setBytes(&level, sizeof level, 0);
    scope.setTextureLevel(picture, std::uint32_t(i), 0);
    scope.setWritableTextureLevel(picture, std::uint32_t(i + 1), 1);
    scope.dispatchThreads({level.columns, level.rows, 1}, clampedGroup(level.columns, level.rows));
  }
}

// One slide pass serves every sheet in a frame. Its description lists the sand pictures and tracks
// of all four sheets, whichever of them actually change. A refusal is remembered, so later callers
// in the same frame get null without asking again; `encodeFrame` resets both flags.
KernelScope* SandriftDoorPasses::slideScope(FramePasses& passes) {
  if (slide_) return slide_.get();
  if (slideRefused_) return nullptr;
  slidePass_.label.assign("sandrift sand slid and tracks stamped");
  slidePass_.targetsWritten.clear();
  for (const SandriftSheet& sheet : sheets_) {
    slidePass_.targetsWritten.push_back(sheet.sandA.get());
    slidePass_.targetsWritten.push_back(sheet.sandB.get());
    if (sheet.tracks) slidePass_.targetsWritten.push_back(sheet.tracks.get());
  }
  slide_ = passes.kernelPass(slidePass_);
  slideRefused_ = !slide_;
  return slide_.get();
}

// Clears every level of each tracks picture. Each level halves the size, and no side goes below 1:
// a 300 wide picture is 37 wide at level 3, and level 9 would give 0, so it is 1.
bool SandriftDoorPasses::clearAllTracks(FramePasses& passes) {
  KernelScope* scope = slideScope(passes);
  if (scope == nullptr) return false;
  scope->setPipeline(clear_);
  for (const SandriftSheet& sheet : sheets_) {
    if (!sheet.tracks) continue;
    for (std::uint32_t level = 0; level < sheet.levels; ++level) {
      const std::uint32_t width = std::max(1u, sheet.shape.width >> level);
      const std::uint32_t height = std::max(1u, sheet.shape.height >> level);
      scope->setWritableTextureLevel(*sheet.tracks, level, 0);
      scope->dispatchThreads({width, height, 1}, clampedGroup(width, height));
    }
  }
  return true;
}

// The pass is opened only when some sheet's start column changed, so a frame without travel opens
// none here. A moved sheet gets its uncovered columns baked over its full height into both sand
// pictures and their levels. If it has tracks, those columns are stamped again from the current
// turtles.
bool SandriftDoorPasses::slideSheets(FramePasses& passes, const SandriftScene& scene,
                                     const SandriftTracksView& tracks) {
  for (SandriftSheet& sheet : sheets_) {
    const std::int32_t moved = sandriftStartColumn(sheet.shape, scene);
    if (moved == sheet.startColumn) continue;
    const SandriftRegion exposed = sandriftExposedColumns(sheet.shape, sheet.startColumn, moved);
    // Stored before baking, so that `stampMarks` and `fillUniforms` later this frame use the new
    // column.
    sheet.startColumn = moved;
    KernelScope* scope = slideScope(passes);
    if (scope == nullptr) return false;
    const SandriftSheetBlock block = sandriftSheetBlock(sheet);
    scope->setPipeline(bakeSand_);
    scope->setBytes(&scene, sizeof scene, 0);
    scope->setBytes(&block, sizeof block, 1);
    scope->setBytes(&exposed, sizeof exposed, 2);
    scope->setWritableTexture(*sheet.sandA, 0);
    scope->setWritableTexture(*sheet.sandB, 1);
    // Threads cover the exposed columns over the whole sheet height; the group height is always
    // 16.
    scope->dispatchThreads({std::max(1u, exposed.columns), std::max(1u, sheet.shape.height), 1},
                           {std::clamp(exposed.columns, 1u, kPlaceSide), kPlaceSide, 1});
    // Counts one region for each sheet that slid.
    ++sandRegionsBaked_;
    rebuildLevels(*scope, sheet, *sheet.sandA, exposed);
    rebuildLevels(*scope, sheet, *sheet.sandB, exposed);
    if (!sheet.tracks) continue;
    stampTracks(*scope, sheet, scene, tracks, exposed);
    rebuildLevels(*scope, sheet, *sheet.tracks, exposed);
  }
  return true;
}

// Each mark is tried against each sheet, and `sandriftMarkRegion` decides whether it lands there
// and where. Only that region and its levels are redrawn, so `markStamps_` counts mark and sheet
// pairs. Sheets without a tracks picture are skipped.
bool SandriftDoorPasses::stampMarks(FramePasses& passes, const SandriftScene& scene, const SandriftTracksView& tracks,
                                    std::span<const SandriftMark> marks) {
  for (const SandriftMark& mark : marks) {
    for (const SandriftSheet& sheet : sheets_) {
      SandriftRegion region;
      if (!sheet.tracks || !sandriftMarkRegion(sheet.shape, sheet.startColumn, sheet.zOrigin, mark, region)) continue;
      KernelScope* scope = slideScope(passes);
      if (scope == nullptr) return false;
      stampTracks(*scope, sheet, scene, tracks, region);
      rebuildLevels(*scope, sheet, *sheet.tracks, region);
      ++markStamps_;
    }
  }
  return true;
}

// Must run after `slideSheets` so that `firstX` uses this frame's start columns. For example, a
// start column of -12 with a cell of 0.5 gives a first x of -6.
void SandriftDoorPasses::fillUniforms(SandriftFrameUniforms& uniforms, std::uint32_t turtleCount) const {
  for (std::size_t k = 0; k < sheets_.size(); ++k) {
    const SandriftSheet& sheet = sheets_[k];
    uniforms.sheets[k] = sandriftSheetBlock(sheet);
    uniforms.firstX[k] = float(sheet.startColumn) * sheet.shape.cell;
    uniforms.heights[k] = float(sheet.shape.height);
  }
  uniforms.box = box_;
  uniforms.turtleCount = turtleCount;
}

bool SandriftDoorPasses::placeTurtles(FramePasses& passes, const SandriftScene& scene,
                                      const SandriftTracksView& turtles, std::span<const float> poses,
                                      const SandriftFrameUniforms& uniforms) {
  // The poses hold four floats for each turtle, which `encodeFrame` checks before this runs.
  const auto count = std::uint32_t(turtles.count);
  // A pass of its own that writes only the turtle buffer. The trace opens its pass afterwards and
  // reads that buffer.
  turtlePass_.label.assign("sandrift turtles placed");
  turtlePass_.buffersWritten.assign(1, turtles_.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(turtlePass_);
  if (!scope) return false;
  scope->setPipeline(placeTurtles_);
  scope->setBytes(&scene, sizeof scene, 0);
  scope->setBytes(&count, sizeof count, 1);
  scope->setBytes(poses.data(), poses.size_bytes(), 2);
  scope->setBuffer(turtles_, 3);
  scope->setBytes(&turtles.firstLane, sizeof turtles.firstLane, 4);
  scope->setBytes(&uniforms, sizeof uniforms, 5);
  // The kernel's group is fixed at 64 threads; each checks its index against the count.
  scope->dispatchThreads({count, 1, 1}, kTurtleGroup);
  return true;
}

// Texture slots: 0 to 3 hold the sheets' first sand pictures, 4 to 7 their second, 8 to 10 the
// sky, clouds and reflection, and 11 to 13 the written frame pictures. Slots 14 and 15 hold the
// tracks of sheets 0 and 1, which are dereferenced unchecked, so those two sheets must have
// tracks. Slot 16 holds the grain.
bool SandriftDoorPasses::trace(FramePasses& passes, const SandriftFrameView& frame, const SandriftScene& scene,
                               const SandriftScene& previous, const SandriftFrameUniforms& uniforms) {
  tracePass_.label.assign("sandrift trace");
  tracePass_.targetsWritten.assign({frame.colour, frame.depth, frame.pair});
  tracePass_.reads.clear();
  for (const SandriftSheet& sheet : sheets_) tracePass_.reads.push_back(sheet.sandA.get());
  for (const SandriftSheet& sheet : sheets_) tracePass_.reads.push_back(sheet.sandB.get());
  tracePass_.reads.insert(tracePass_.reads.end(), {sky_.get(), clouds_.get(), reflection_.get(),
                                                   sheets_[0].tracks.get(), sheets_[1].tracks.get(), grain_.get()});
  std::unique_ptr<KernelScope> scope = passes.kernelPass(tracePass_);
  if (!scope) return false;
  scope->setPipeline(trace_);
  scope->setBytes(&scene, sizeof scene, 0);
  scope->setBytes(&uniforms, sizeof uniforms, 1);
  scope->setBuffer(turtles_, 2);
  scope->setBytes(&previous, sizeof previous, 3);
  for (std::uint32_t k = 0; k < 4; ++k) {
    scope->setTexture(sheets_[k].sandA->readView(), k);
    scope->setTexture(sheets_[k].sandB->readView(), 4 + k);
  }
  scope->setTexture(sky_->readView(), 8);
  scope->setTexture(clouds_->readView(), 9);
  scope->setTexture(reflection_->readView(), 10);
  scope->setWritableTexture(*frame.colour, 11);
  scope->setWritableTexture(*frame.depth, 12);
  scope->setWritableTexture(*frame.pair, 13);
  scope->setTexture(sheets_[0].tracks->readView(), 14);
  scope->setTexture(sheets_[1].tracks->readView(), 15);
  scope->setTexture(grain_->readView(), 16);
  // One thread for each traced pixel.
  scope->dispatchThreads({frame.width, frame.height, 1}, kPictureGroup);
  return true;
}

// The work is recorded in a fixed order: an optional clear, then the slide, the marks, the turtles
// and the trace. The counters are zeroed first, so they describe this call even when it returns
// false.
bool SandriftDoorPasses::encodeFrame(FramePasses& passes, const SandriftFrameView& frame, const SandriftScene& scene,
                                     const SandriftScene& previous, SandriftFrameUniforms uniforms,
                                     const SandriftTracksView& turtles, std::span<const float> poses,
                                     bool clearTracks, std::span<const SandriftMark> marks) {
  sandRegionsBaked_ = 0;
  markStamps_ = 0;
  if (!sky_ || !frame.colour || !frame.depth || !frame.pair || turtles.count > kMostTurtles ||
      poses.size() != turtles.count * 4) {
    return false;
  }
  // A scope left over from the previous frame is never reused.
  slide_.reset();
  slideRefused_ = false;
  // The clear comes first, so the slide and the marks stamp onto wiped tracks in the same pass.
  bool recorded = !clearTracks || clearAllTracks(passes);
  recorded = recorded && slideSheets(passes, scene, turtles) && stampMarks(passes, scene, turtles, marks);
  // The slide scope is dropped before the turtle and trace passes are opened.
  slide_.reset();
  if (!recorded) return false;
  // `uniforms` is this call's own copy, so the caller's uniforms are unchanged.
  fillUniforms(uniforms, std::uint32_t(turtles.count));
  // Without turtles no placement pass runs, and the trace reads the turtle buffer as it was left.
  if (turtles.count > 0 && !placeTurtles(passes, scene, turtles, poses, uniforms)) return false;
  return trace(passes, frame, scene, previous, uniforms);
}

}  // namespace lum
