/*
 * Turns a RectilComposition into one list of flat coloured quads each frame and draws it with a
 * single pipeline in the screen pass. hear opens the composition on the first heard frame, revises
 * it on tracker beats, advances its tweens to the frame's time, lays out the vertices and uploads
 * them. drawToScreen draws only when that frame's upload succeeded. rectilView supplies the camera
 * matrix and the half sizes that layoutRectil uses to place the canvas and to stretch the wall
 * behind it. Quads go into the list in painting order, so later quads cover earlier ones.
 */
#include "places/vol1/RectilEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The place's four letters, RECT, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x52454354;
constexpr float kFocal = 3.9996371f;
constexpr float kHalfHeightAtCanvas = 1.2501134f;
constexpr float kCanvasHalf = 1.1001f;
constexpr float kLiftHeight = 4.84f;
constexpr float kGhostLife = 9;
constexpr float kBandEdge = 1e-4f;
constexpr float kWallReach = 5.05f / 5.0f;

constexpr RectilColour kWall = {0.0079858f, 0.0079858f, 0.0085404f};
constexpr RectilColour kBandBlack = {0.0079858f, 0.0074529f, 0.0069413f};

// Writes one float at a byte offset into the uniform block; memcpy avoids an aliasing cast.
void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

// RectilRect is ordered x0, x1, y0, y1 while RectilQuad wants x0, y0, x1, y1, so the middle two
// are swapped here.
RectilQuad quadOf(const RectilRect& rect, float z, const RectilColour& colour, float opacity) {
  return {rect[0], rect[2], rect[1], rect[3], z, colour[0], colour[1], colour[2], opacity};
}

// A band's quad: across its direction position ± width / 2, along it the canvas or, for a partial band, the span
// between its boundaries; false for a partial band shorter than twice its width.
bool bandQuad(const RectilComposition& composition, const RectilBand& band, float z, const RectilColour& colour,
              float opacity, RectilQuad& quad) {
  // A full-length band runs from 0 to 1 along its direction.
  float from = 0, to = 1;
  if (!band.fullLength) {
    const RectilList bounds = composition.spanBoundaries(band.orientation);
    const auto last = static_cast<std::int32_t>(bounds.size()) - 1;
    // Out-of-range boundary indices are clamped to the first or last boundary rather than read
    // past the list.
    from = bounds[static_cast<std::size_t>(std::clamp(band.startIndex, 0, last))];
    to = bounds[static_cast<std::size_t>(std::clamp(band.endIndex, 0, last))];
    // A partial band of width 0.011 needs a span longer than 0.022, or it is skipped.
    if (2 * band.width > to - from) return false;
  }
  const float low = band.position - band.width / 2, high = band.position + band.width / 2;
  const RectilRect rect = band.orientation == 1 ? RectilRect{low, high, from, to} : RectilRect{from, to, low, high};
  quad = quadOf(rect, z, colour, opacity);
  return true;
}

}  // namespace

RectilView rectilView(std::uint32_t width, std::uint32_t height) {
  RectilView view;
  // With width 1920 and height 1080 the aspect is about 1.78; a zero side becomes 1, so the
  // division never sees zero.
  view.aspect = static_cast<float>(width == 0 ? 1 : width) / static_cast<float>(height == 0 ? 1 : height);
  const float target[3] = {0, 0, 0};
  const float up[3] = {0, 1, 0};
  Matrix4 projection;
  // Dividing the focal term by the aspect keeps the vertical view fixed and widens the horizontal
  // one.
  projection.at(0, 0) = kFocal / view.aspect;
  projection.at(1, 1) = kFocal;
  projection.at(2, 2) = -1.0025063f;
  projection.at(2, 3) = -0.050125312f;
  projection.at(3, 2) = -1;
  view.matrix = projection * lookAt(view.eye.data(), target, up);
  // The half sizes of the visible area at the canvas's depth; layoutRectil uses them to size the
  // wall.
  view.viewHalfWidth = view.aspect * kHalfHeightAtCanvas;
  view.viewHalfHeight = kHalfHeightAtCanvas;
  view.canvasHalf = kCanvasHalf;
  return view;
}

void addRectilQuad(std::vector<RectilVertex>& vertices, const RectilQuad& quad, float canvasHalfWidth,
                   float canvasHalfHeight) {
  // Maps canvas units to world units centred on the origin: u = 0 gives -half and u = 1 gives
  // +half.
  const auto x = [&](float u) { return (u - 0.5f) * 2 * canvasHalfWidth; };
  const auto y = [&](float v) { return (v - 0.5f) * 2 * canvasHalfHeight; };
  // Two triangles that share the x0,y1 to x1,y0 diagonal, six vertices per quad with no index
  // buffer.
  const std::array<std::array<float, 2>, 6> corners = {{{quad.x0, quad.y0},
                                                        {quad.x1, quad.y0},
                                                        {quad.x0, quad.y1},
                                                        {quad.x0, quad.y1},
                                                        {quad.x1, quad.y0},
                                                        {quad.x1, quad.y1}}};
  for (const auto& corner : corners) {
    // The eighth float is always written as 0.
    vertices.push_back({x(corner[0]), y(corner[1]), quad.z, quad.opacity, quad.red, quad.green, quad.blue, 0});
  }
}

void layoutRectil(std::vector<RectilVertex>& vertices, const RectilComposition& composition, double now,
                  float canvasHalfWidth, float canvasHalfHeight, float viewHalfWidth, float viewHalfHeight) {
  vertices.clear();
  vertices.reserve(RectilEffect::kMostVertices);
  const auto add = [&](const RectilQuad& quad) { addRectilQuad(vertices, quad, canvasHalfWidth, canvasHalfHeight); };

  // The wall stands 0.05 behind the canvas, so it is widened by the view's spread over that depth (5.05 / 5) to
  // reach the picture's edges.
  const float hx = kWallReach * viewHalfWidth / std::max(1e-4f, canvasHalfWidth);
  const float hy = kWallReach * viewHalfHeight / std::max(1e-4f, canvasHalfHeight);
  // The wall quad is centred on 0.5 and sits at z = -0.05.
  add(quadOf({0.5f - hx / 2, 0.5f + hx / 2, 0.5f - hy / 2, 0.5f + hy / 2}, -0.05f, kWall, 1));

  const RectilList xs = composition.fullPositions(1);
  const RectilList ys = composition.fullPositions(0);
  // Cell edges along one direction: index 0 is the canvas edge 0, indices past the list are 1, and
  // the rest are the band positions. With xs = {0.3, 0.7} the columns are 0 to 0.3, 0.3 to 0.7 and
  // 0.7 to 1.
  const auto bound = [](const RectilList& list, std::size_t i) {
    return i == 0 ? 0.0f : i > list.size() ? 1.0f : list[i - 1];
  };
  // The inclusive bounds give one more cell than there are bands in each direction, so two
  // vertical and one horizontal band give 3 × 2 cells.
  for (std::size_t i = 0; i <= xs.size(); ++i) {
    for (std::size_t j = 0; j <= ys.size(); ++j) {
      const RectilColour colour =
          RectilComposition::cellColour(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
      add(quadOf({bound(xs, i), bound(xs, i + 1), bound(ys, j), bound(ys, j + 1)}, 0, colour, 1));
    }
  }

  // Leaving planes are painted before the current ones, so a plane taking over a cell covers the
  // one on its way out.
  for (const auto* planes : {&composition.leaving(), &composition.planes()}) {
    for (const RectilPlane& plane : *planes) {
      if (plane.active) add(quadOf(composition.planeRect(plane), 0, plane.current, 1));
    }
  }

  for (const RectilGhost& ghost : composition.ghosts()) {
    const auto age = static_cast<float>(now - ghost.time);
    // Unused ghost slots, ghosts dated in the future and ghosts older than nine seconds are
    // skipped.
    if (ghost.time == -1000 || age < 0 || age > kGhostLife) continue;
    const float fade = 1 - age / kGhostLife;
    const float low = ghost.position - ghost.width / 2, high = ghost.position + ghost.width / 2;
    const RectilRect rect = ghost.orientation == 1 ? RectilRect{low, high, 0, 1} : RectilRect{0, 1, low, high};
    // Opacity falls with the square of the fade: at an age of 4.5 s the fade is 0.5 and the
    // opacity 0.04.
    add(quadOf(rect, 0, {0, 0, 0}, 0.16f * fade * fade));
  }

  // Settled bands in slot order, then the bands coming down, the nearest the eye last.
  std::array<std::pair<float, std::size_t>, RectilComposition::kBands> lifted{};
  std::size_t liftedCount = 0;
  const auto& bands = composition.bands();
  for (std::size_t slot = 0; slot < bands.size(); ++slot) {
    const RectilBand& band = bands[slot];
    // Bands thinner than 1e-4 are treated as gone.
    if (!band.active || band.width <= kBandEdge) continue;
    // A fully settled band sits on the canvas at z 0. A band halfway settled hangs at z 2.42,
    // towards the eye.
    const float lift = (1 - RectilComposition::settled(band, now)) * kLiftHeight;
    RectilQuad quad;
    if (lift > kBandEdge) {
      lifted[liftedCount++] = {lift, slot};
    } else if (bandQuad(composition, band, lift, kBandBlack, 1, quad)) {
      add(quad);
    }
  }
  // By lift, equal lifts in slot order: an insertion sort of at most six, which needs no buffer.
  for (std::size_t i = 1; i < liftedCount; ++i) {
    // The strict less-than never swaps equal lifts, so equal lifts keep their slot order.
    for (std::size_t k = i; k > 0 && lifted[k].first < lifted[k - 1].first; --k) std::swap(lifted[k], lifted[k - 1]);
  }
  for (std::size_t i = 0; i < liftedCount; ++i) {
    RectilQuad quad;
    if (bandQuad(composition, bands[lifted[i].second], lifted[i].first, kBandBlack, 1, quad)) add(quad);
  }
}

bool RectilEffect::create(const EffectContext& context) {
  // Only a missing device or pipeline makes create fail; a missing vertex buffer just leaves every
  // frame undrawn.
  device_ = context.device;
  if (!device_) {
    logErr("%s: RECTIL needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("rectilVertex", "rectilFragment", PixelFormat::RGBA16Float, false, true, false,
                                      false, 1);
  if (!pipeline_) {
    logErr("%s: RECTIL's one drawing pipeline could not be built, and it is the only thing that paints the picture, "
           "so this effect cannot run at all.\nA message just above gives the driver's own reason.  Any other "
           "effect will still start.\n",
           kTag);
    return false;
  }
  // The launch seed mixed with the place's tag seeds the one random state shared by open and every
  // revise.
  random_ = seedFor(context.launch, kSeedTag);
  vertexBuffer_ = device_->createDynamicBuffer(kMostVertices * sizeof(RectilVertex));
  vertices_.reserve(kMostVertices);
  if (verbose()) {
    logOut("%s: rectil%s: seed %u, canvas in the XY plane at the origin, eye at +%.1fZ, filling %.0f%% of frame "
           "height, up to %zu rectangles a frame.\n",
           kTag, " I", random_, 5.0, 88.0, kMostVertices / 6);
  }
  return true;
}

void RectilEffect::hear(const Hearing& hearing) {
  // Reset before the early return, so a frame without uniforms or analysis neither draws nor
  // reports a buffer.
  watcherCount_ = 0;
  drawn_ = false;
  if (!hearing.uniforms || !hearing.heard) return;
  uniforms_ = *hearing.uniforms;
  const double now = hearing.seconds;
  // The composition is opened once, at the first heard frame, so its opening tweens start at that
  // frame's time.
  if (!opened_) {
    composition_.open(random_, now);
    opened_ = true;
  }
  const RectilView view = rectilView(hearing.width, hearing.height);
  // The view-projection matrix goes to byte 192 of the uniform block and the eye to byte 256.
  std::memcpy(reinterpret_cast<unsigned char*>(&uniforms_) + 192, view.matrix.m.data(), sizeof view.matrix.m);
  for (std::size_t i = 0; i < 3; ++i) put(uniforms_, 256 + 4 * i, view.eye[i]);

  // The revision comes before advance, so any tween it starts is already evaluated at this frame's
  // time when the layout runs.
  if (hearing.trackerPulsed) reviseOnBeat(hearing, now);
  composition_.advance(now);
  layoutRectil(vertices_, composition_, now, view.canvasHalf, view.canvasHalf, view.viewHalfWidth,
               view.viewHalfHeight);
  vertexCount_ = static_cast<std::uint32_t>(vertices_.size());
  // drawn_ and the watcher are set only when the whole vertex list reached the buffer.
  if (vertexCount_ > 0 && vertexBuffer_ &&
      vertexBuffer_->update(vertices_.data(), vertices_.size() * sizeof(RectilVertex))) {
    drawn_ = true;
    watchers_[0] = vertexBuffer_;
    watcherCount_ = 1;
  }
}

void RectilEffect::reviseOnBeat(const Hearing& hearing, double now) {
  const Heard& heard = *hearing.heard;
  // Force ranges from 0.12 to 1. Tempo confidence 0.5, kick 2.5 and onset 5 give 0.65 × (0.4 + 0.2
  // + 0.2) = 0.52.
  const float force = std::clamp(0.3f + 0.7f * heard.tempoConfidence, 0.3f, 1.0f) *
                      (0.4f + 0.4f * std::clamp(heard.kickStrength / 5, 0.0f, 1.0f) +
                       0.2f * std::clamp(heard.onsetStrength / 5, 0.0f, 1.0f));
  const RectilRevision kind = composition_.revise(random_, now, force);
  // A beat that leaves the composition unchanged is counted as ridden, not as a revision.
  if (kind == RectilRevision::None) {
    ++ridden_;
    return;
  }
  ++revisions_;
  if (verbose()) {
    logOut("RECTIL revision #%llu %s: force %.2f, %zu bands, %llu ridden\n",
           static_cast<unsigned long long>(revisions_), rectilRevisionName(static_cast<int>(kind)),
           static_cast<double>(force), composition_.liveBands(), static_cast<unsigned long long>(ridden_));
  }
}

std::span<const std::shared_ptr<DynamicBuffer>> RectilEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

void RectilEffect::drawToScreen(const ScreenDraw& screen) {
  // drawn_ is cleared on every hear, so this draws only after a successful upload in the same
  // frame.
  if (!screen.scope || !drawn_ || !pipeline_ || !vertexBuffer_ || vertexCount_ == 0) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(pipeline_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  // Slot 1 is the vertex buffer slot RectilVertex is laid out for.
  scope.setVertexBuffer(vertexBuffer_, 1);
  scope.drawTriangles(vertexCount_, 0);
}

std::unique_ptr<EffectModule> makeRectil() { return std::make_unique<RectilEffect>(); }

}  // namespace lum
