/*
 * Builds the dancer's portrait on the graphics device. `create` makes the pipeline and a dynamic
 * vertex buffer sized for `kMostVertices`, and `standOn` applies the floor each frame but places
 * the dancer only once. `preparePortrait` turns the current pose into capsule strokes and then
 * vertices, uploads them and records their count. `encodePortrait` spends that count in one render
 * pass into a square RGBA16Float target. `vertexCount_` is the handoff between the two: both zero
 * it, so each successful preparation is drawn at most once.
 */
#include "places/vol1/dancer/Shoetap.h"

#include <cstring>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/vol1/dancer/ShoetapPortraitList.h"
#include "places/vol1/dancer/ShoetapSkeleton.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Room for exactly `kMostVertices` vertices; `preparePortrait` refuses any frame that makes more,
// so an upload never overruns the buffer.
constexpr std::size_t kBufferBytes = Shoetap::kMostVertices * sizeof(ShoetapVertex);

// The portrait's own copy of the frame's values: the picture's size is the portrait's, and the dancer is drawn
// whole (gain 1, no fade, no history).
FrameUniforms portraitUniforms(const FrameUniforms& frame, std::uint32_t side) {
  FrameUniforms copy = frame;
  const float size = static_cast<float>(side);
  // Both the logical and the pixel size become the portrait's side, so the shader sees a square
  // picture rather than the host's screen.
  copy.width = copy.height = size;
  copy.pixelWidth = copy.pixelHeight = size;
  // `spare48` starts at byte 48 of the uniform block, so each byte offset becomes a float index:
  // (80 − 48) / 4 = 8, then 84 → 9 and 88 → 10.
  float* spare = copy.spare48;
  spare[(80 - 48) / 4] = 1.0f;
  spare[(84 - 48) / 4] = 0.0f;
  const std::uint32_t noHistory = 0;
  // The history slot holds an unsigned integer, so its bits are copied in rather than assigned
  // through a float conversion.
  std::memcpy(&spare[(88 - 48) / 4], &noHistory, sizeof(noHistory));
  return copy;
}

}  // namespace

bool Shoetap::create(RenderDevice& device) {
  device_ = &device;
  // Draws into RGBA16Float, the same format `ensurePortrait` gives the target.
  pipeline_ = device.createPipeline("dancerVertex", "dancerFragment", PixelFormat::RGBA16Float, false, true, false,
                                    false, 1);
  buffer_ = device.createDynamicBuffer(kBufferBytes);
  vertices_.reserve(kMostVertices);
  // Both the pipeline and the buffer must exist; `preparePortrait` returns false early while this
  // is false.
  ready_ = pipeline_ && buffer_;
  if (!ready_) {
    logErr("%s: could not build Shoetap's pipelines, stencil states or buffer, so the dancer cannot be drawn.\n",
           kTag);
  }
  return ready_;
}

void Shoetap::standOn(const ShoetapFloor& floor) {
  // A height of 0 or less keeps the previous one, while `floorOnly` is taken on every call.
  if (floor.height > 0) dancer_.setHeight(floor.height);
  dancer_.setFloorOnly(floor.floorOnly);
  // Personality, walk start and stay-away are set only on the first call, so a reseeded floor
  // later does not restart the dancer.
  if (placed_) return;
  dancer_.personalise(floor.seed);
  dancer_.setDancesAlways(floor.dancesAlways);
  dancer_.restartWalk(0, floor.z, floor.height);
  dancer_.setStayAway(floor.stayAway);
  if (verbose()) {
    const float length = ShoetapDancer::floorLength(stage_, floor.z);
    logOut("%s: on the floor at z %.1f, height %.3f view units; that surface is %.2f units long\n", kTag,
           static_cast<double>(floor.z), static_cast<double>(floor.height), static_cast<double>(length));
  }
  placed_ = true;
}

void Shoetap::dance(const ShoetapClock& clock, const ShoetapSound& sound, double beats) {
  dancer_.dance(clock, sound, beats, stage_);
}

bool Shoetap::preparePortrait(unsigned side, int framing, double beats) {
  // Cleared first, so any early return below leaves nothing for `encodePortrait` to draw.
  vertexCount_ = 0;
  if (!ready_) return false;
  ShoetapCapsules bones{};
  const ShoetapWalk& walk = dancer_.walk();
  const ShoetapKneeContext knees{moveName(static_cast<int>(walk.move)), walk.facing, walk.kneeSwivel};
  const int count = shoetapCheckKnees(dancer_.pose(), dancer_.proportions(), knees, &bones);
  const ShoetapPlacement& place = dancer_.placement();
  const ShoetapFraming frame{side, framing, place.cosine, place.sine, dancer_.shownFacing()};
  const std::size_t made = shoetapPortraitVertices(bones, count, frame, beats, vertices_);
  if (!ensurePortrait(side)) return false;
  // Fewer than 3 vertices makes no triangle, and more than `kMostVertices` would not fit the
  // buffer.
  if (made < 3 || made > kMostVertices) return false;
  if (!buffer_->update(vertices_.data(), made * sizeof(ShoetapVertex))) return false;
  vertexCount_ = static_cast<std::uint32_t>(made);
  // Remembered so `encodePortrait` sizes the uniforms to the target these vertices were made for.
  portraitSide_ = side;
  return true;
}

bool Shoetap::ensurePortrait(unsigned side) {
  if (side == 0 || !device_) return false;
  // A target of the same side is reused; any other size is replaced.
  if (portrait_ && portrait_->description().width == side && portrait_->description().height == side) return true;
  TextureDescription description = describePicture(side, side, PixelFormat::RGBA16Float);
  // Set so the target can be read after drawing, as the host's scene does when it samples
  // `portrait`.
  description.read = 1;
  std::shared_ptr<RenderTarget> made = device_->createRenderTarget(description);
  if (!made) {
    logErr("%s: could not allocate the %ux%u texture his portrait is drawn into, so there is nothing to show.\n",
           kTag, side, side);
    return false;
  }
  portrait_ = std::move(made);
  if (verbose()) logOut("%s: dancer portrait %ux%u\n", kTag, side, side);
  return true;
}

void Shoetap::encodePortrait(FramePasses& passes, const FrameUniforms& uniforms) {
  if (vertexCount_ == 0 || !portrait_) return;
  const std::uint32_t count = vertexCount_;
  // Zeroed before the pass is opened, so if `renderPass` fails the frame is skipped rather than
  // drawn later.
  vertexCount_ = 0;
  PassDescription pass;
  pass.label = "the dancer's portrait";
  ColorAttachment colour;
  colour.target = portrait_.get();
  // Cleared so strokes from the previous portrait do not remain.
  colour.load = LoadAction::Clear;
  pass.colorAttachments.push_back(colour);
  std::unique_ptr<PassScope> scope = passes.renderPass(pass);
  if (!scope) return;
  const FrameUniforms copy = portraitUniforms(uniforms, portraitSide_);
  scope->setPipeline(pipeline_);
  scope->setFillMode(EncodeScope::FillMode::Fill);
  scope->setUniforms(&copy, sizeof(copy));
  scope->setVertexBuffer(buffer_, 1);
  // No culling, so every stroke triangle is drawn whichever way it winds.
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->drawTriangles(count, 0);
}

}  // namespace lum
