/*
 * Keeps the dinosaur's uniform block and measures how much it jumps. `hear` steps the state, and
 * `viewed` copies the drawing into the block behind a four-float view header. A second copy, built
 * at a fixed 1920 by 1080 view, is compared with the previous frame's copy to record the largest
 * movement of any part. `statistics` reports that record with the seed and the state's counts.
 * `create` builds the pipeline and seeds the state; `drawToScreen` draws one fullscreen triangle
 * from the block.
 */
#include "places/vol7/DinosaurEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol7/DinosaurStart.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

using Block = DinosaurEffect::Block;

// Lengths in the block are scene units; a 1920 by 1080 picture shows 540 pixels a unit at fit 1.
constexpr float kReferenceAspect = 16.0f / 9.0f;
constexpr std::uint32_t kReferenceHeight = 1080;

// The block holds groups of four floats: group 3, float 1 is block[13].
float valueAt(const Block& block, std::size_t group, std::size_t i) { return block[group * 4 + i]; }

float distance(float ax, float ay, float bx, float by) {
  const float d = std::hypot(bx - ax, by - ay);
  // A non-finite distance counts as 1e6 units, so a broken point always sets the record.
  return std::isfinite(d) ? d : 1e6f;
}

// The farthest one of a part's points moved, or 0 when the part is not measured in these two blocks.
float partMovement(const Block& a, const Block& b, std::uint32_t part) {
  // `point` compares the (x, y) pair at floats x and x + 1 of a group between the blocks, adding
  // an optional lift to each block's y.
  const auto point = [&](std::size_t group, std::size_t x, float lift = 0, float liftAfter = 0) {
    return distance(valueAt(a, group, x), valueAt(a, group, x + 1) + lift, valueAt(b, group, x),
                    valueAt(b, group, x + 1) + liftAfter);
  };
  const auto farthest = [&](std::size_t first, std::size_t count, std::size_t x) {
    float most = 0;
    for (std::size_t g = first; g < first + count; ++g) most = std::max(most, point(g, x));
    return most;
  };
  // A part counts only while float i of its group is above the threshold in both blocks.
  const auto visible = [&](std::size_t group, std::size_t i, float above) {
    return valueAt(a, group, i) > above && valueAt(b, group, i) > above;
  };
  switch (part) {
    case 0: return point(3, 0);
    case 1: return point(5, 0);
    case 2: return point(7, 0);
    case 3: return farthest(9, 9, 0);
    case 4: return farthest(18, 9, 0);
    case 5: return farthest(27, 4, 0);
    case 6: return farthest(27, 4, 2);
    case 7: {
      float most = 0;
      // Each of groups 35 to 44 adds its own third float to its y in each block before comparing.
      for (std::size_t g = 35; g < 45; ++g) most = std::max(most, point(g, 0, valueAt(a, g, 2), valueAt(b, g, 2)));
      return most;
    }
    case 8: {
      // The change in group 6's float 1, scaled by 0.18, stands as the jaw's movement in units.
      const float jaw = std::fabs(0.18f * (valueAt(b, 6, 1) - valueAt(a, 6, 1)));
      return std::isfinite(jaw) ? jaw : 1e6f;
    }
    case 9: return visible(55, 0, 0.02f) ? point(56, 0) : 0.0f;
    case 10: return visible(57, 3, 0) ? point(57, 0) : 0.0f;
    case 11: return visible(55, 2, 0.02f) ? point(58, 0) : 0.0f;
    case 12: return farthest(51, 3, 0);
    // Part 13: group 60's first float is an angle, measured as a point on a circle of radius
    // 0.168.
    default: {
      const float before = valueAt(a, 60, 0), after = valueAt(b, 60, 0);
      return distance(0.168f * std::cos(before), 0.168f * std::sin(before), 0.168f * std::cos(after),
                      0.168f * std::sin(after));
    }
  }
}

}  // namespace

DinosaurEffect::DinosaurEffect() {
  viewed(state_, kReferenceAspect, kReferenceHeight, block_);
  // The first measured frame then compares against the starting drawing rather than against zeros.
  previousReference_ = block_;
}

DinosaurEffect::~DinosaurEffect() = default;

void DinosaurEffect::viewed(const DinosaurState& state, float aspect, std::uint32_t height, Block& block) {
  const float a = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f;
  // At 16:9 (1.78) the fit is 1; narrower pictures shrink it, and aspect 1.0 gives a fit of about
  // 0.645.
  const float fit = std::min(a / 1.55f, 1.0f);
  std::copy(state.drawing.begin() + 4, state.drawing.end(), block.begin() + 4);
  block[0] = a;
  // One pixel in scene units: 2 / 1080, about 0.00185, at 1080 high and fit 1, which is 540 pixels
  // a unit.
  block[1] = 2 / (fit * float(std::max<std::uint32_t>(height, 1)));
  block[2] = fit;
  block[3] = 0;
}

bool DinosaurEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", "dinosaurFragment", PixelFormat::RGBA16Float, false, false,
                                      false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  // A fixed seed gives 0, which `reset` leaves unseeded, so visitors come in their fixed order.
  startOver(seedsFixed() ? 0 : seedFor(context.launch, kSeedTag));
  const DinosaurStart seeded{state_.timeOfDay, state_.visitor};
  // When a start is given, the state takes its time of day and visitor and is posed again; both
  // blocks are rebuilt so the first frame measures no jump.
  if (const std::optional<DinosaurStart> start = dinosaurStart(kTag, seeded)) {
    state_.timeOfDay = float(start->timeOfDay);
    state_.visitor = start->visitor;
    state_.pose();
    viewed(state_, kReferenceAspect, kReferenceHeight, block_);
    previousReference_ = block_;
  }
  return true;
}

void DinosaurEffect::startOver(std::uint32_t seed) {
  seed_ = seed;
  state_.reset(seed);
  viewed(state_, kReferenceAspect, kReferenceHeight, block_);
  previousReference_ = block_;
}

void DinosaurEffect::hear(const Hearing& hearing) {
  // Paused frames still rebuild the view so that size changes show, but they neither step nor
  // measure.
  if (!hearing.paused) state_.step(DinosaurInput::fromHearing(hearing));
  viewed(state_, hearing.aspect, hearing.height, block_);
  if (!hearing.paused) measureMovement(hearing.dt);
}

// How far the drawing jumped this frame at a fixed 1920 by 1080 view, so that runs at any size compare.
void DinosaurEffect::measureMovement(double dt) {
  // The fixed view makes the measure independent of the window's size.
  viewed(state_, kReferenceAspect, kReferenceHeight, reference_);
  std::uint32_t part = 0;
  const float moved = largestMovement(previousReference_, reference_, &part);
  if (moved > largestMovement_) {
    largestMovement_ = moved;
    largestPart_ = part;
    // The record keeps the length of its frame, so a jump can be read against how long that frame
    // took.
    largestSeconds_ = float(dt);
  }
  previousReference_ = reference_;
}

float DinosaurEffect::largestMovement(const Block& before, const Block& after, std::uint32_t* part) {
  float most = 0;
  std::uint32_t mostPart = 0;
  // Parts 0 to 13; a tie keeps the earlier part, and with no movement at all the answer is part 0
  // and 0.
  for (std::uint32_t p = 0; p < 14; ++p) {
    const float moved = partMovement(before, after, p);
    if (moved > most) {
      most = moved;
      mostPart = p;
    }
  }
  if (part) *part = mostPart;
  // Units become pixels at 540 a unit times the second block's fit: 0.01 units at fit 1 is 5.4
  // pixels.
  return most * 540 * after[2];
}

void DinosaurEffect::drawToScreen(const ScreenDraw& screen) {
  // If `create` failed there is no pipeline, and nothing is drawn.
  if (!screen.scope || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(pipeline_);
  scope.setUniforms(block_.data(), sizeof(block_));
  scope.drawFullscreenTriangle();
}

void DinosaurEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "showing's seed", seed_);
  addCountStat(lines, "chomps", state_.chomps);
  addCountStat(lines, "footfalls in the lake", state_.footfalls);
  addCountStat(lines, "sections heard", state_.sectionsHeard);
  addCountStat(lines, "new things", state_.newThings);
  addRealStat(lines, "time of day", state_.timeOfDay);
  addRealStat(lines, "wade", state_.wade);
  addRealStat(lines, "swell", state_.swell);
  addRealStat(lines, "largest movement in a frame, pixels at 1920 wide", largestMovement_);
  addCountStat(lines, "part that made it", largestPart_);
  addRealStat(lines, "that frame's seconds", largestSeconds_);
}

std::unique_ptr<EffectModule> makeDinosaur() { return std::make_unique<DinosaurEffect>(); }

}  // namespace lum
